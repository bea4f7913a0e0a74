/*
 * Finds Claude Code's own local install. aliasedLocalClaude needs an executable CLI under the home
 * folder and an uncommented alias to it in a start-up file the login shell's terminals read.
 * localClaudeFound accepts that alias, or, when the tool-locations read is partial or unanswered,
 * an executable at either of the CLI's two home places.
 */
#include "platform/ClaudeLocalInstall.h"

#include "platform/Error.h"
#include "platform/FileChecks.h"

#include <QRegularExpression>

namespace tovr {

namespace {

bool aliasesLocalClaude(const QString& text) {
    // alias claude="~/.claude/local/claude", as the installer writes it, or spelled with
    // $HOME or the home folder.
    static const QRegularExpression alias(
        QStringLiteral("^[ \\t]*alias[ \\t]+claude=(['\"]?)[^'\"\\s]*/\\.claude/local/claude\\1"
                       "[ \\t]*(?:#.*)?$"),
        QRegularExpression::MultilineOption);
    return alias.match(text).hasMatch();
}

} // namespace

std::optional<QString> aliasedLocalClaude(const FileSystemOperating& fs,
                                          const ToolLocations& locations) {
    // Trailing slashes are chopped, so a home of "/Users/a/" yields
    // "/Users/a/.claude/local/claude" without a doubled slash.
    QString home = fs.homeDirectory();
    while (home.endsWith(u'/'))
        home.chop(1);
    const QString cli = home + QStringLiteral("/.claude/local/claude");
    if (!fs.isExecutableFile(cli))
        return std::nullopt;
    QStringList files;
    if (locations.loginShellIsZsh()) {
        if (const auto zshrc = locations.startupFile(home, QStringLiteral(".zshrc")))
            files << *zshrc;
    } else if (locations.loginShellName() == u"bash") {
        files << home + QStringLiteral("/.bashrc") << home + QStringLiteral("/.bash_profile");
    }
    // A file that throws an Error while being read is skipped, and the next file is still tried.
    for (const QString& file : files) {
        try {
            if (isFile(fs, file) && aliasesLocalClaude(fs.readText(file)))
                return cli;
        } catch (const Error&) {
        }
    }
    return std::nullopt;
}

bool localClaudeFound(const FileSystemOperating& fs, const ToolLocations& locations) {
    if (aliasedLocalClaude(fs, locations))
        return true;
    // A complete read stops here; only partial or unanswered reads fall back to the two fixed
    // places.
    if (!locations.partial && !locations.unanswered)
        return false;
    QString home = fs.homeDirectory();
    while (home.endsWith(u'/'))
        home.chop(1);
    for (const char* place : {"/.local/bin/claude", "/.claude/local/claude"})
        if (fs.isExecutableFile(home + QLatin1String(place)))
            return true;
    return false;
}

} // namespace tovr
