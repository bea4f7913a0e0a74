/*
 * Fills each plug-in slot a product leaves null with the Claude Code product's implementation, so
 * the workflow never tests for null.
 */
#include "products/EffectivePlugins.h"

#include "model/catalogues/ClaudeStageCatalog.h"
#include "products/claude/ClaudeSetupProber.h"
#include "products/claude/ClaudeSetupVerifier.h"
#include "products/claude/ClaudeSpineCopyProvider.h"
#include "products/claude/ClaudeSpineProvider.h"

namespace tovr {

namespace {

// Each Plugin and Fallback pair has its own static, built once on first use.
template <class Plugin, class Fallback>
std::shared_ptr<const Plugin> orFallback(const std::shared_ptr<const Plugin>& plugin) {
    // Stateless, so one of each serves every product and thread.
    static const std::shared_ptr<const Plugin> fallback = std::make_shared<const Fallback>();
    return plugin ? plugin : fallback;
}

} // namespace

// A config with every slot set is returned as is; one with none set gets five Claude Code
// plug-ins.
EffectivePlugins resolvePlugins(const ProductConfig& config) {
    return {
        orFallback<SetupProber, ClaudeSetupProber>(config.prober),
        orFallback<SpineProvider, ClaudeSpineProvider>(config.spineProvider),
        orFallback<SetupVerifier, ClaudeSetupVerifier>(config.verifier),
        orFallback<SpineCopyProviding, ClaudeSpineCopyProvider>(config.spineCopy),
        orFallback<StageCatalogProviding, ClaudeStageCatalog>(config.stageCatalog),
    };
}

QList<WorkflowStep> EffectivePlugins::spine(const SystemProfile& profile,
                                            const SetupProbeBundle& probes) const {
    // The provider is asked with no product-specific argument; when it returns none, the static
    // Claude Code step list is used.
    if (auto steps = spineProvider->spine(std::nullopt, profile, probes))
        return *steps;
    return ClaudeSpineProvider::spine(profile, probes);
}

} // namespace tovr
