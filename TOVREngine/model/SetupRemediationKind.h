#pragma once

namespace tovr {

// Which fix a SetupRemediation is; its row of SetupFixKind says how the fix runs. Kept apart
// from that table so that holders of a fix need not see how it runs.
enum class SetupRemediationKind {
    repairPath,
    createProject,
    installSkill,
    addMCPServer,
    configureGit,
    installCommandLineTools,
    installHomebrew,
    installClaudeCLI,
    repairHomebrewPath,
    installWarp,
    installClaudeDesktop,
    installZed,
    installVSCode,
    installCodexCLI,
    installChatGPTDesktop,
    configureShell,
    installUv,
    installMise,
    installNodeViaMise,
    installRubyViaMise,
    installRustViaMise,
    installRustup,
    installTemurin,
    documentEnvironment,
    installGh,
    githubAuth, // the last case (isLastKind in SetupFixKind.cpp)
};

} // namespace tovr
