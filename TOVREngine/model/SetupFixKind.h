#pragma once

#include "model/SetupRemediationKind.h"
#include "model/VerifyPolicy.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace tovr {

// What one kind of setup fix is, in words, in one row: adding a kind is adding its case, its
// row here and its row in the remediation runner's table, which says how it runs.
struct SetupFixKind {
    // The setup fixes, in the order of the table's rows.
    using Kind = SetupRemediationKind;

    Kind kind;
    // The whole id, or for a kind with a payload (or a mise tool spec) the prefix it completes.
    const char* id;
    // Empty where the payload makes the title.
    const char* title = "";
    // "%1" stands for `package`; empty where there is none or the payload makes it.
    const char* detail = "";
    const char* analyticsKey;
    // The cask or formula; empty for the other fixes.
    const char* package = "";
    // A fix that cannot run when this one failed earlier in the same run.
    std::optional<Kind> dependsOn = {};
    // Whether the Mac is checked again locally after it, rather than by the install.
    VerifyPolicy verifyPolicy = VerifyPolicy::installCompletion;
    // The usage event sent after it succeeds; empty: none.
    const char* successEvent = "";

    static const SetupFixKind& of(Kind kind);
    // The cask or formula, or the tool spec a mise fix asks for.
    QString packageName() const;
    // What `mise use -g` is asked for (its language's row holds it); empty for a fix that is no
    // language's mise fix.
    QString miseToolSpec() const;
};

// How many kinds there are, counted through a switch the compiler checks: a kind added to
// SetupRemediationKind does not compile until it is named here, and then every table of kinds
// is one row short until it has its row.
constexpr std::size_t countSetupFixKinds() {
    using K = SetupFixKind::Kind;
    std::size_t kinds = 0;
    for (int value = 0; value < 64; ++value)
        switch (static_cast<K>(value)) {
        case K::repairPath:
        case K::createProject:
        case K::installSkill:
        case K::addMCPServer:
        case K::configureGit:
        case K::installCommandLineTools:
        case K::installHomebrew:
        case K::installClaudeCLI:
        case K::repairHomebrewPath:
        case K::installWarp:
        case K::installClaudeDesktop:
        case K::installZed:
        case K::installVSCode:
        case K::installCodexCLI:
        case K::installChatGPTDesktop:
        case K::configureShell:
        case K::installUv:
        case K::installMise:
        case K::installNodeViaMise:
        case K::installRubyViaMise:
        case K::installRustViaMise:
        case K::installRustup:
        case K::installTemurin:
        case K::documentEnvironment:
        case K::installGh:
        case K::githubAuth:
            ++kinds;
        }
    return kinds;
}
inline constexpr std::size_t setupFixKindCount = countSetupFixKinds();

} // namespace tovr
