#include "model/stages/SharedStage.h"

namespace tovr {

namespace {

bool hasEditor(const SystemProfile& profile) {
    return profile.aiTooling.zed || profile.aiTooling.vsCode;
}

} // namespace

// An editor for code: Zed, or VS Code.
SharedStage editorStage() {
    return {QStringLiteral("editor"),
            [](const SystemProfile& profile, const SetupProbeBundle&) {
                return SharedStage::verdict(
                    hasEditor(profile), "You have an editor",
                    "A recommended editor is already installed.", "Install Zed, a better editor",
                    "Based on what you have, we recommend Zed, a native and fast editor. VS Code "
                    "is a slower alternative if you prefer it.");
            },
            [](const SystemProfile& profile, const SetupProbeBundle&) {
                if (hasEditor(profile))
                    return QList<SetupRemediation>{};
                return QList<SetupRemediation>{SetupRemediation::installZed(),
                                               SetupRemediation::installVSCode()};
            },
            SharedStage::screenOf("File editor", "Install Zed, a better editor",
                                  "Based on what you have, we recommend Zed, a native and fast "
                                  "editor. VS Code is a slower alternative if you prefer it."),
            {}};
}

} // namespace tovr
