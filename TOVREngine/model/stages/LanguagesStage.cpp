#include "model/stages/SharedStage.h"

namespace tovr {

// The languages the user ticks; the languages catalogue (model/catalogues/LanguageRow) says
// how each is found and installed, and its section builds the fixes.
SharedStage languagesStage() {
    return {StageID::languages,
            [](const SystemProfile&, const SetupProbeBundle&) {
                return SharedStage::fixable(
                    "Install programming languages",
                    "Pick the languages you want. This app also installs a version manager "
                    "where it's advisable (uv for Python, mise for Node and Ruby and Rust).");
            },
            SharedStage::noFixes,
            SharedStage::screenOf("Programming languages", "Install programming languages",
                                  "Pick from Python, JavaScript (Node), Java, Ruby, or Rust. "
                                  "Choose more than one and this app sets up mise to manage "
                                  "versions."),
            {}};
}

} // namespace tovr
