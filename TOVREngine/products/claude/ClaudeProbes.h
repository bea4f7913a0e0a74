#pragma once

#include "model/SetupProbeBundle.h"
#include "platform/FileSystemOperating.h"
#include "platform/ShellRunner.h"
#include "products/StageChecks.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace tovr {

// The Claude Code product's checks, which the stages' probes run (products/stages/): where `claude`
// is and whether it runs, the companion and GitHub tools, Git's identity, and the example project.
// Commands run in a login shell; none of the checks fails.
struct ClaudeProbes {
    ShellRunner shell;
    std::shared_ptr<FileSystemOperating> fs;

    // The fixed places of a `claude` install that exist, in a fixed order.
    QStringList claudeBinaryCandidates() const;
    // The example project folder in Documents exists.
    bool exampleProjectFolder() const;
    // macOS did not allow a look for it: whether it is there is unknown.
    bool exampleProjectLookRefused() const;

    // The `claude` executables the login shell finds, in PATH order.
    QStringList claudePathEntries() const;
    // `paths` with each file once, in order, however it is spelled ("//", a trailing "/" in
    // PATH, a linked folder); a file that one of `known` names takes that spelling.
    QStringList onePerFile(const QStringList& paths, const QStringList& known = {}) const;
    // Trimmed output of `claude --version` (absent when empty) and its exit code, -1 when
    // the shell cannot start.
    std::pair<std::optional<QString>, qint32> claudeVersion() const;
    bool codexPresent() const;
    bool ghPresent() const;
    // Git has a global user name and e-mail, included files followed. Without the Command
    // Line Tools, Xcode or a Homebrew git, `git` would only ask to install them, so it is not
    // run.
    bool gitIdentitySet() const;
    bool ghAuthed() const;
    // Git's credential helper for GitHub is gh's; git is not run without it, as above.
    bool gitUsesGhCredentials() const;
    // Git's helpers already hold a credential for GitHub; git is not run without it.
    bool gitHasGitHubCredential() const;

    // What the checks above ask the login shell as the Mac is now: those of `claude`'s place
    // and version, and of gh and Git.
    QStringList claudeQuestions() const;
    QStringList gitQuestions() const;

private:
    QString claudeVersionCommand() const;
    StageChecks general() const { return {shell, fs}; }
    // Something that provides a real `git` is there.
    bool gitAvailable() const;
};

} // namespace tovr
