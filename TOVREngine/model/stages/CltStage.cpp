/*
 * Builds the Command Line Tools stage. Its wording comes from the running product's shared copy,
 * and its fix depends only on whether the profile holds a tools path.
 */
#include "model/ProductConfig.h"
#include "model/stages/SharedStage.h"

namespace tovr {

// Apple's Command Line Tools, worded by the running product's shared copy.
SharedStage cltStage() {
    return {StageID::clt,
            [](const SystemProfile& profile, const SetupProbeBundle&) {
                return ProductConfig::current().sharedDomainCopy.cltDiagnosis(profile);
            },
            [](const SystemProfile& profile, const SetupProbeBundle&) {
                // Any tools path in the profile means nothing to install; without one, the single
                // fix installs the tools.
                if (profile.xcodeCommandLineToolsPath)
                    return QList<SetupRemediation>{};
                return QList<SetupRemediation>{SetupRemediation::installCommandLineTools()};
            },
            std::nullopt, QString()};
}

} // namespace tovr
