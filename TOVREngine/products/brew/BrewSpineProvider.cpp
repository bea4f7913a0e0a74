/*
 * Lists the Homebrew product's stages in order, each with its placement, and builds the product's
 * step list from that list and the Mac's profile and probes. Given any selector, it gives no
 * spine.
 */
#include "products/brew/BrewSpineProvider.h"

namespace tovr {

QList<StageSlot> BrewSpineProvider::stageSlots() {
    constexpr auto P = DomainPlacement::primary;
    constexpr auto O = DomainPlacement::optional;
    // Three primary stages, then ten optional ones; only codex sets the third field.
    return {{StageID::clt, P},         {StageID::homebrew, P},    {StageID::warp, P},
            {StageID::aiClaude, O},    {StageID::codex, O, true}, {StageID::project, O},
            {StageID::skills, O},      {StageID::mcp, O},         {StageID::editor, O},
            {StageID::shellConfig, O}, {StageID::languages, O},   {StageID::agentDocs, O},
            {StageID::git, O}};
}

std::optional<QList<WorkflowStep>> BrewSpineProvider::spine(const std::optional<QString>& selector,
                                                            const SystemProfile& profile,
                                                            const SetupProbeBundle& probes) const {
    // Any present selector gives no spine from this provider.
    if (selector)
        return std::nullopt;
    return steps(stageSlots(), profile, probes);
}

} // namespace tovr
