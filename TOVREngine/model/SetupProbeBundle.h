#pragma once

#include <QStringList>

#include <optional>

namespace tovr {

// The facts one product's prober gathered about the Mac.
struct SetupProbeBundle {
    QStringList pathVisiblePrimaryTools;       // found by the login shell's PATH
    QStringList installedPrimaryToolLocations; // installed, on PATH or not
    std::optional<QString> versionOutput;
    std::optional<qint32> versionExitCode;
    bool companionToolPresent = false; // counts as OpenAI's tools for the "codex" stage
    bool shellConfigured = false;      // our managed setup is already in the start-up files
    bool agentDocNeeded = false;       // an agent's instruction file lacks our note
    bool agentDocStale = false;        // a note of ours there says what was not found now
    bool projectExists = false;        // an example project is in Documents
    bool projectLookRefused = false;   // macOS did not allow a look into Documents
    bool ghPresent = false;
    bool gitIdentitySet = false;
    bool ghAuthed = false;
    bool gitUsesGhCredentials = false;   // git's credential helper for GitHub is gh's
    bool gitHasGitHubCredential = false; // a helper of git's already holds one for GitHub
    QString gitConfigFile; // the file `git config --global` writes; empty when not probed
    // An HTTPS push to GitHub asks for no password: git holds a credential, or signs in
    // through a signed-in gh.
    bool gitPushesToGitHub() const {
        return gitHasGitHubCredential || (ghPresent && ghAuthed && gitUsesGhCredentials);
    }
    bool loginShellUnanswered = false; // PATH and the tools' folders are not the terminal's
    bool loginShellPartial = false;    // read without ~/.zshrc: what it sets is unknown
    // Why what a new terminal sets is unknown, and what to do; empty when read whole.
    QString loginShellUnread;
    // The programs a probe ran that did not answer in time, as the user would type them
    // ("gh"): what they would tell is unknown, not absent.
    QStringList unansweredPrograms;
    // The programs a probe asked the login shell to run that it ended before running (a
    // start-up file that runs `exec tmux`): unknown, not absent, as well.
    QStringList shellEndedPrograms;
    bool operator==(const SetupProbeBundle&) const = default;
};

} // namespace tovr
