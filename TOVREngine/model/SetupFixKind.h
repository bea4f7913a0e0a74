#pragma once

#include "model/SetupRemediationKind.h"
#include "model/VerifyPolicy.h"

#include <QString>

#include <optional>

namespace tovr {

// What one kind of setup fix is, in one row: adding a kind is adding a case and its row (and
// its worker, when it runs in a way no other kind does).
struct SetupFixKind {
    // The setup fixes, in the order of the table's rows.
    using Kind = SetupRemediationKind;

    // How the runner carries the fix out.
    enum class Runs {
        shellConfig,        // the shell configurator (a writer)
        environmentNote,    // the agent instruction note (a writer)
        pathRepair,         // the payload's directory added to PATH in ~/.zprofile (a writer)
        homebrewPathRepair, // `brew shellenv` added to ~/.zprofile (a writer)
        project,            // the example project copier (a writer)
        skill,              // the skill installer; a fetched skill is cloned first
        mcpServer,          // the MCP server writer, which may ask the Claude Code CLI
        gitConfig,          // `git config --global` in the login shell
        commandLineTools,   // softwareupdate as administrator
        homebrew,           // the Homebrew install script
        cask,               // `brew install --cask <package>` with the password dialog
        formula,            // `brew install <package>`
        uvScript,           // uv's install script
        rustupScript,       // rustup's install script
        miseTool,           // `mise use -g <package>`
        signIn,             // the GitHub CLI's web sign-in
    };

    // What a cask or formula install writes into the shell's start-up files once it
    // succeeded.
    enum class FollowUp { none, claudeAutoUpdate, javaHome, miseActivation };

    // How a failed cask install is retried.
    enum class Recovery { none, temurin };

    Kind kind;
    // The whole id, or for a kind with a payload (or a mise tool spec) the prefix it completes.
    const char* id;
    // Empty where the payload makes the title.
    const char* title = "";
    // "%1" stands for `package`; empty where there is none or the payload makes it.
    const char* detail = "";
    const char* analyticsKey;
    Runs runs;
    // The cask or formula; empty for the other ways of running.
    const char* package = "";
    // A fix that cannot run when this one failed earlier in the same run.
    std::optional<Kind> dependsOn = {};
    // Whether the Mac is checked again locally after it, rather than by the install.
    VerifyPolicy verifyPolicy = VerifyPolicy::installCompletion;
    // The usage event sent after it succeeds; empty: none.
    const char* successEvent = "";
    FollowUp followUp = FollowUp::none;
    Recovery recovery = Recovery::none;

    static const SetupFixKind& of(Kind kind);
    // The cask or formula, or the tool spec a mise fix asks for (its language's row holds it).
    QString packageName() const;
};

} // namespace tovr
