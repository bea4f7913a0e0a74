/*
 * Supplies the foundation stages, the default homebrewIndependentDomains.
 */
#include "model/SpineRenderPolicy.h"

#include "model/StageID.h"

namespace tovr {

QSet<StageID> SpineRenderPolicy::foundationStages() {
    return {StageID::clt, StageID::homebrew};
}

} // namespace tovr
