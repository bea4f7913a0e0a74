/*
 * Builds the Warp terminal stage. It is ready when the profile shows either the Warp terminal or
 * the Warp app, and fixable otherwise. The wording comes from the running product's shared copy.
 * An install fix is offered only in the fixable case.
 */
#include "model/ProductConfig.h"
#include "model/stages/SharedStage.h"

namespace tovr {

namespace {

// Either signal counts, so the Warp app seen only among AI tooling still reads as ready.
bool hasWarp(const SystemProfile& profile) {
    return profile.terminals.warp || profile.aiTooling.warpApp;
}

} // namespace

// The Warp terminal, worded by the running product's shared copy.
SharedStage warpStage() {
    return {StageID::warp,
            [](const SystemProfile& profile, const SetupProbeBundle&) {
                const SharedDomainCopy& copy = ProductConfig::current().sharedDomainCopy;
                const auto& state = hasWarp(profile) ? copy.warpReady : copy.warpFixable;
                return SetupDiagnosis{state.headline, state.detail,
                                      hasWarp(profile) ? SetupDiagnosisClassification::ready
                                                       : SetupDiagnosisClassification::fixable};
            },
            [](const SystemProfile& profile, const SetupProbeBundle&) {
                return hasWarp(profile) ? QList<SetupRemediation>{}
                                        : QList{SetupRemediation::installWarp()};
            },
            std::nullopt, QString()};
}

} // namespace tovr
