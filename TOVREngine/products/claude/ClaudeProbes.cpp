/*
 * Checks the Mac for the `claude` command, codex, gh and git setup, over the login shell and the
 * file system, and builds on StageChecks through general(). Installed binaries are found at fixed
 * paths. The login shell's view comes from PATH entries, with a local alias put first, and the
 * version from a command that runs the aliased file when there is one. The *Questions methods list
 * the same commands the checks send, so changing a check's command means changing its question
 * too.
 */
#include "products/claude/ClaudeProbes.h"

#include "platform/ClaudeLocalInstall.h"
#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/ShellQuote.h"
#include "services/GitSetup.h"
#include "services/TemplateTreeCopier.h"

#include <QDir>

#include <algorithm>
#include <variant>

namespace tovr {

using namespace Qt::Literals::StringLiterals;

namespace {

// Exit code 0 of a login-shell command; false when the shell cannot start.
bool succeeds(const ShellRunner& shell, const QString& command) {
    try {
        return shell.runInLoginShell(command).exitCode == 0;
    } catch (const Error&) {
        return false;
    }
}

// Signed in to another host only (a company's server) is not signed in to GitHub.
const QString kGhAuthCommand = QStringLiteral("gh auth status --hostname github.com");

} // namespace

QStringList ClaudeProbes::claudeBinaryCandidates() const {
    QStringList found;
    // Paths are checked and kept in this order, so the two Homebrew places come before the
    // home-folder ones.
    for (const QString& path :
         {QStringLiteral("/opt/homebrew/bin/claude"), QStringLiteral("/usr/local/bin/claude"),
          general().inHome(u".local/bin/claude"_s), general().inHome(u".claude/local/claude"_s)})
        if (fs->fileExists(path))
            found << path;
    return found;
}

bool ClaudeProbes::exampleProjectFolder() const {
    return TemplateTreeCopier::holdsExampleProject(
        *fs, general().inHome(u"Documents/AI-Simple-Project"_s));
}

bool ClaudeProbes::exampleProjectLookRefused() const {
    return refusedByMacOS(*fs, general().inHome(u"Documents/AI-Simple-Project"_s));
}

QStringList ClaudeProbes::claudePathEntries() const {
    // pathEntries gives the shell's hits in PATH order; the alias, when found, goes to the front.
    QStringList entries = shell.pathEntries(QStringLiteral("claude"));
    // A terminal's alias comes before any PATH entry.
    if (const auto local = aliasedLocalClaude(*fs, shell.toolLocations()))
        entries.prepend(*local);
    return entries;
}

// Matches files by identity when it can be read, otherwise by cleaned path, and keeps the first
// spelling seen for each file. Example: known = [/a/claude], paths = [/b/link, /c/claude]. If
// /b/link resolves to /a/claude's file, the result is [/a/claude, /c/claude].
QStringList ClaudeProbes::onePerFile(const QStringList& paths, const QStringList& known) const {
    // A file that cannot be told is known by its cleaned spelling.
    using Key = std::variant<FileIdentity, QString>;
    const auto keyOf = [this](const QString& path) -> Key {
        if (const auto identity = fs->fileIdentity(path))
            return *identity;
        return QDir::cleanPath(path);
    };
    QList<std::pair<Key, QString>> seen;
    for (const QString& path : known)
        seen.append({keyOf(path), path});
    QStringList result;
    for (const QString& path : paths) {
        const Key key = keyOf(path);
        const auto same = std::find_if(seen.cbegin(), seen.cend(),
                                       [&](const auto& entry) { return entry.first == key; });
        // A path that matches a known file takes that file's spelling; a new one takes its cleaned
        // form.
        const QString spelling = same == seen.cend() ? QDir::cleanPath(path) : same->second;
        if (!result.contains(spelling))
            result << spelling;
        // A new file's key is stored, so a later path to the same file reuses this spelling
        // instead of adding a second.
        if (same == seen.cend())
            seen.append({key, spelling});
    }
    return result;
}

QString ClaudeProbes::claudeVersionCommand() const {
    // claudeQuestions lists this same command, so the question asked ahead and the command later
    // run stay the same.
    const auto local = aliasedLocalClaude(*fs, shell.toolLocations());
    return (local ? shellQuote(*local) : u"claude"_s) + QStringLiteral(" --version 2>&1");
}

QStringList ClaudeProbes::claudeQuestions() const {
    return {ShellRunner::pathEntriesCommand(QStringLiteral("claude")), claudeVersionCommand()};
}

std::pair<std::optional<QString>, qint32> ClaudeProbes::claudeVersion() const {
    try {
        const auto result = shell.runInLoginShell(claudeVersionCommand());
        const QString output = result.stdout_.trimmed();
        // Example: empty trimmed output gives an absent version with the real exit code; a thrown
        // Error gives absent and -1.
        return {output.isEmpty() ? std::nullopt : std::optional(output), result.exitCode};
    } catch (const Error&) {
        return {std::nullopt, -1};
    }
}

bool ClaudeProbes::codexPresent() const {
    return general().toolPresent(QStringLiteral("codex"));
}

bool ClaudeProbes::ghPresent() const {
    return general().toolPresent(QStringLiteral("gh"));
}

bool ClaudeProbes::gitAvailable() const {
    // True as soon as one of these four paths exists. The two folders count as git being there
    // without a check for the git file itself.
    for (const char* path : {"/Library/Developer/CommandLineTools", "/Applications/Xcode.app",
                             "/opt/homebrew/bin/git", "/usr/local/bin/git"})
        if (fs->fileExists(QLatin1String(path)))
            return true;
    return false;
}

bool ClaudeProbes::gitIdentitySet() const {
    // gitAvailable() is checked first, so no git command runs when none of those places exist; the
    // same holds for the two checks below.
    return gitAvailable() && GitSetup{shell.process}.identitySet();
}

bool ClaudeProbes::gitUsesGhCredentials() const {
    return gitAvailable() && GitSetup{shell.process}.usesGhCredentials();
}

bool ClaudeProbes::ghAuthed() const {
    return succeeds(shell, kGhAuthCommand);
}

QStringList ClaudeProbes::gitQuestions() const {
    // The gh questions and the auth command are always listed. Git's three commands are added only
    // when gitAvailable(), as the git checks run them only then.
    QStringList questions = general().toolQuestions(QStringLiteral("gh")) << kGhAuthCommand;
    if (gitAvailable()) {
        const GitSetup git{shell.process};
        questions << GitSetup::identityCheckCommand() << git.credentialHelperCommand()
                  << git.storedCredentialCommand();
    }
    return questions;
}

bool ClaudeProbes::gitHasGitHubCredential() const {
    // False whenever gitAvailable() is false, whatever credential is stored.
    return gitAvailable() && GitSetup{shell.process}.hasStoredCredential();
}

} // namespace tovr
