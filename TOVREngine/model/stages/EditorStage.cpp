#include "model/stages/SharedStage.h"

namespace tovr {

namespace {

// The words of the stage's screen and of its verdict while no editor is there.
constexpr const char* kHeadline = "Install Zed, a better editor";
constexpr const char* kBody = "Based on what you have, we recommend Zed, a native and fast editor. "
                              "VS Code is a slower alternative if you prefer it.";

bool hasEditor(const SystemProfile& profile) {
    return profile.aiTooling.zed || profile.aiTooling.vsCode;
}

} // namespace

// An editor for code: Zed, or VS Code.
SharedStage editorStage() {
    return {StageID::editor,
            [](const SystemProfile& profile, const SetupProbeBundle&) {
                return SharedStage::verdict(hasEditor(profile), "You have an editor",
                                            "A recommended editor is already installed.", kHeadline,
                                            kBody);
            },
            [](const SystemProfile& profile, const SetupProbeBundle&) {
                if (hasEditor(profile))
                    return QList<SetupRemediation>{};
                return QList<SetupRemediation>{SetupRemediation::installZed(),
                                               SetupRemediation::installVSCode()};
            },
            SharedStage::screenOf("File editor", kHeadline, kBody),
            {}};
}

} // namespace tovr
