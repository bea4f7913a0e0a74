/*
 * Builds the example-project stage from the probes. A refused look at Documents gives an unknown
 * verdict; otherwise projectExists picks ready or fixable. The fixes are the simple template, plus
 * the coding template when the profile looks like a developer's, and none once a project exists.
 */
#include "model/stages/SharedStage.h"

namespace tovr {

// An example project in ~/Documents; its section offers the templates or a folder of the
// user's own.
SharedStage projectStage() {
    return {StageID::project,
            [](const SystemProfile&, const SetupProbeBundle& probes) {
                // A refusal tells nothing about the folder: it is no "not set up".
                if (probes.projectLookRefused)
                    return SetupDiagnosis{
                        QStringLiteral("macOS did not allow a look at Documents"),
                        QStringLiteral("Whether your example project is there is unknown. You "
                                       "can allow it in System Settings › Privacy & Security › "
                                       "Files and Folders, or choose a folder of your own."),
                        SetupDiagnosisClassification::unknown};
                return SharedStage::verdict(
                    probes.projectExists, "Your project is set up",
                    "You already have an example project in ~/Documents.", "Set up a project",
                    "Set up an example project, with CLAUDE.md and AGENTS.md files for "
                    "guidance.");
            },
            [](const SystemProfile& profile, const SetupProbeBundle& probes) {
                QList<SetupRemediation> fixes;
                // Only projectExists gates the fixes here; the refusal flag that the verdict
                // checks is not read.
                if (probes.projectExists)
                    return fixes;
                fixes << SetupRemediation::createProject(ProjectTemplate::simple);
                // The coding template is added after the simple one, so the simple one stays first
                // in display order.
                if (profile.isLikelyDeveloper())
                    fixes << SetupRemediation::createProject(ProjectTemplate::coding);
                return fixes;
            },
            SharedStage::screenOf("A project for Claude", "Set up a project",
                                  "Give Claude a folder to work in, with CLAUDE.md and AGENTS.md "
                                  "files for guidance. Start with our sample project or choose "
                                  "your own.",
                                  "This app never overwrites an existing CLAUDE.md or AGENTS.md."),
            {}};
}

} // namespace tovr
