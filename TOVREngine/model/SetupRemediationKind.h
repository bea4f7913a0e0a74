#pragma once

namespace tovr {

// Which fix a SetupRemediation is; its row of SetupFixKind words it, its row of the remediation
// runner's table runs it. Kept apart from those tables so that holders of a fix need not see
// them.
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
    githubAuth, // a new case is named in countSetupFixKinds (SetupFixKind.h) too
};

} // namespace tovr
