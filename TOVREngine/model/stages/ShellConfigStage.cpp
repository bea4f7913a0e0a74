#include "model/stages/SharedStage.h"

namespace tovr {

namespace {

// The login shell's name when it is known and is not zsh, whose files the stage writes.
QString otherLoginShell(const Shell& shell) {
    if (shell.kind == Shell::Kind::other)
        return shell.name == u"unknown" ? QString() : shell.name;
    if (shell.kind == Shell::Kind::zsh)
        return {};
    return shell.kind == Shell::Kind::bash ? QStringLiteral("bash") : QStringLiteral("fish");
}

SetupDiagnosis diagnosis(const SystemProfile& profile, const SetupProbeBundle& probes) {
    // zsh's files set up are not a configured shell when the login shell reads none.
    if (const QString other = otherLoginShell(profile.shell);
        probes.shellConfigured && !other.isEmpty())
        return SetupDiagnosis{QStringLiteral("Shell configuration"),
                              QStringLiteral("Your zsh files are set up, but your login shell is "
                                             "%1, which doesn't read them. To use them, make zsh "
                                             "your login shell (run chsh -s /bin/zsh in "
                                             "Terminal), then open a new terminal.")
                                  .arg(other),
                              SetupDiagnosisClassification::fixable};
    return SharedStage::verdict(
        probes.shellConfigured, "Your shell is configured",
        "Your shell files already have the PATH, mise, and ~/.env setup we add.",
        "Shell configuration",
        "We'll configure your shell files so a new terminal finds your tools, and create ~/.env "
        "for your API keys.");
}

} // namespace

// The PATH, mise and ~/.env lines in zsh's start-up files.
SharedStage shellConfigStage() {
    return {StageID::shellConfig, diagnosis,
            [](const SystemProfile&, const SetupProbeBundle& probes) {
                if (probes.shellConfigured)
                    return QList<SetupRemediation>{};
                return QList<SetupRemediation>{SetupRemediation::configureShell()};
            },
            SharedStage::screenOf("Configure the shell for terminal use", "Shell configuration",
                                  "The shell is a terminal program that controls the command "
                                  "line interface (CLI). We'll correctly configure your shell "
                                  "files."),
            QStringLiteral("Shell configuration")};
}

} // namespace tovr
