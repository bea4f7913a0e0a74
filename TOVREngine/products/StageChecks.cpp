/*
 * Tells whether a tool is installed, first by looking in two bin folders and otherwise by asking
 * the login shell.
 */
#include "products/StageChecks.h"

#include "platform/Error.h"

namespace tovr {

// Absent means the tool was found on disk; otherwise it is the question for the shell, such as
// "command -v git" for "git".
std::optional<QString> StageChecks::toolPresentCommand(const QString& name) const {
    for (const char* folder : {"/opt/homebrew/bin/", "/usr/local/bin/"})
        if (fs->fileExists(QLatin1String(folder) + name))
            return std::nullopt;
    return QStringLiteral("command -v ") + name;
}

QStringList StageChecks::toolQuestions(const QString& name) const {
    const auto command = toolPresentCommand(name);
    return command ? QStringList{*command} : QStringList{};
}

bool StageChecks::toolPresent(const QString& name) const {
    const auto command = toolPresentCommand(name);
    if (!command)
        return true;
    try {
        const auto result = shell.runInLoginShell(*command);
        // The tool counts as present only on exit code 0 with some printed output; a failed shell
        // run counts as absent.
        return result.exitCode == 0 && !result.stdout_.trimmed().isEmpty();
    } catch (const Error&) {
        return false;
    }
}

QString StageChecks::inHome(const QString& relative) const {
    QString home = fs->homeDirectory();
    // Trailing slashes are trimmed so home "/Users/a/" and ".zshrc" give "/Users/a/.zshrc".
    while (home.endsWith(u'/'))
        home.chop(1);
    return home + u'/' + relative;
}

} // namespace tovr
