/*
 * Lays out the Claude product's ordered stage slots and builds its workflow steps from them. Each
 * stage's diagnosis and remediations come from the base SpineProvider, except Homebrew's.
 * primarySteps keeps the first five slots, while spine uses all of them and gives no steps for any
 * selector. claudeConflictEvent, a render-policy hook, reports how many known `claude` installs
 * there are when the CLI stage is blocked.
 */
#include "products/claude/ClaudeSpineProvider.h"

#include "model/ProductConfig.h"
#include "model/stages/ClaudeCliStage.h"
#include "telemetry/UsageEventCatalogue.h"

namespace tovr {

namespace {

constexpr auto P = DomainPlacement::primary;
// Counts the leading slots clt to claudeDesktop. Codex is also primary but lies past these five,
// so it is left out of primarySteps.
constexpr qsizetype kPrimaryTools = 5;

} // namespace

SetupDiagnosis ClaudeSpineProvider::diagnosis(StageID id, const SystemProfile& profile,
                                              const SetupProbeBundle& probes) const {
    // Worded for the product that is running, which may not be this one.
    if (id == StageID::homebrew)
        return ProductConfig::current().sharedDomainCopy.homebrewDiagnosis(profile);
    return SpineProvider::diagnosis(id, profile, probes);
}

QList<SetupRemediation> ClaudeSpineProvider::remediations(StageID id, const SystemProfile& profile,
                                                          const SetupProbeBundle& probes) const {
    // Gives no action when Homebrew already has a prefix or cannot be installed on this Mac;
    // otherwise gives the single install action.
    if (id == StageID::homebrew)
        return profile.homebrewPrefix || !profile.canInstallHomebrew()
                   ? QList<SetupRemediation>{}
                   : QList{SetupRemediation::installHomebrew()};
    return SpineProvider::remediations(id, profile, probes);
}

QList<StageSlot> ClaudeSpineProvider::stageSlots() {
    constexpr auto offer = DomainPlacement::offer;
    constexpr auto O = DomainPlacement::optional;
    // The product has no "ai-claude" stage: its two Claude stages take that place.
    return {{StageID::clt, P},           {StageID::homebrew, P},
            {StageID::claudeCli, P},     {StageID::warp, P},
            {StageID::claudeDesktop, P}, {StageID::codex, P, true},
            {StageID::project, offer},   {StageID::skills, offer},
            {StageID::mcp, offer},       {StageID::editor, O},
            {StageID::shellConfig, O},   {StageID::languages, O},
            {StageID::agentDocs, O},     {StageID::git, O}};
}

QList<WorkflowStep> ClaudeSpineProvider::primarySteps(const SystemProfile& profile,
                                                      const SetupProbeBundle& probes) {
    // A temporary provider is built because this is a static method; first(5) relies on stageSlots
    // returning at least five entries.
    return ClaudeSpineProvider().steps(stageSlots().first(kPrimaryTools), profile, probes);
}

QList<WorkflowStep> ClaudeSpineProvider::spine(const SystemProfile& profile,
                                               const SetupProbeBundle& probes) {
    return ClaudeSpineProvider().steps(stageSlots(), profile, probes);
}

std::optional<QList<WorkflowStep>>
ClaudeSpineProvider::spine(const std::optional<QString>& selector, const SystemProfile& profile,
                           const SetupProbeBundle& probes) const {
    // Any selector, even an empty string, yields no steps; only an absent selector gets the full
    // spine.
    if (selector)
        return std::nullopt;
    return spine(profile, probes);
}

void claudeConflictEvent(const QString& domainID, const SetupProbeBundle& probes) {
    if (fromRaw<StageID>(domainID) != StageID::claudeCli)
        return;
    sendUsageEvent(claudeConflictSurfacedEvent(knownClaudeLocations(probes).size()));
}

} // namespace tovr
