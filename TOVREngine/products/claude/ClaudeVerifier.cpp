/*
 * Checks a Claude install by running `claude --version` in a login shell and turning the result
 * into a verification result. A shell that cannot start is treated as exit code -1 with no output.
 * The desktop flag is written to details in every case.
 */
#include "products/claude/ClaudeVerifier.h"

#include "platform/Error.h"

#include <QRegularExpression>

namespace tovr {

SetupVerificationResult ClaudeVerifier::run(bool desktopPresent) const {
    try {
        // stderr is merged into the output so that an error message is kept as the result's text.
        const auto result = shell.runInLoginShell(QStringLiteral("claude --version 2>&1"));
        return makeResult(result.stdout_, result.exitCode, desktopPresent);
    } catch (const Error&) {
        return makeResult(QString(), -1, desktopPresent);
    }
}

SetupVerificationResult ClaudeVerifier::makeResult(const QString& output, qint32 exitCode,
                                                   bool desktopPresent) {
    const QMap<QString, QString> details{
        {QStringLiteral("desktop_present"),
         desktopPresent ? QStringLiteral("true") : QStringLiteral("false")}};
    // A nonzero exit or blank output is "blocked" with no items, though the raw output and exit
    // code are still passed on.
    if (exitCode != 0 || output.trimmed().isEmpty())
        return SetupVerificationResult(output, false, exitCode, QStringLiteral("blocked"), {},
                                       details);
    const auto version = parseVersion(output);
    QStringList items{version ? QString::fromUtf8("Claude Code CLI installed — version ") + *version
                              : QStringLiteral("Claude Code CLI installed")};
    if (desktopPresent)
        items << QStringLiteral("Claude Desktop installed");
    return SetupVerificationResult(output, true, 0, QStringLiteral("likely_resolved"), items,
                                   details);
}

// Example: "2.1.0 (Claude Code)" gives "2.1.0". For "error: not found" the first character is not
// a number, so it gives nothing and the item reads without a version.
std::optional<QString> ClaudeVerifier::parseVersion(const QString& output) {
    static const QRegularExpression separators(QStringLiteral("[ \\n\\t]"));
    const QStringList pieces = output.trimmed().split(separators, Qt::SkipEmptyParts);
    // SkipEmptyParts leaves no empty piece, so the first piece always has a character at index 0.
    if (pieces.isEmpty() || !pieces.first().at(0).isNumber())
        return std::nullopt;
    return pieces.first();
}

} // namespace tovr
