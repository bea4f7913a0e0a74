/*
 * Checks how resolvePlugins fills a product's prober, spine provider, verifier, copy and stage
 * catalogue. A plugin comes from the product's own config where set, otherwise from the
 * Claude-side defaults. Each product's resolved prober probes a fresh Apple-silicon fixture, and
 * the resulting step list shows whose list it is. A provider that returns no list makes the
 * resolved spine fall back to ClaudeSpineProvider's steps. Repeated resolutions share the same
 * fallback instances, and every product ends up with one stage catalogue.
 */
#include "products/EffectivePlugins.h"
#include "model/catalogues/ClaudeStageCatalog.h"
#include "products/brew/BrewProber.h"
#include "products/brew/BrewProductConfig.h"
#include "products/brew/BrewSpineCopy.h"
#include "products/brew/BrewSpineProvider.h"
#include "products/brew/BrewVerifier.h"
#include "products/claude/ClaudeProductConfig.h"
#include "products/claude/ClaudeSetupProber.h"
#include "products/claude/ClaudeSetupVerifier.h"
#include "products/claude/ClaudeSpineCopyProvider.h"
#include "products/claude/ClaudeSpineProvider.h"
#include "products/cli/CliProductConfig.h"
#include "products/cli/CliSpineCopy.h"
#include "products/cli/CliSpineProvider.h"
#include "products/cli/CliVerifier.h"
#include "support/FixtureMac.h"
#include "support/QtPrinting.h"
#include "support/ScopedProductConfig.h"

#include <gtest/gtest.h>

#include <typeindex>

using namespace tovr;
using namespace tovr::test;

namespace {

// Compares the dynamic type of the pointee, not the declared type. A null plugin maps to
// typeid(void), so a missing plugin never matches an expected class.
template <class T> std::type_index typeOf(const std::shared_ptr<const T>& plugin) {
    return plugin ? std::type_index(typeid(*plugin)) : std::type_index(typeid(void));
}

QStringList domainIDs(const QList<WorkflowStep>& steps) {
    QStringList ids;
    for (const auto& step : steps)
        ids << step.stage->domainID();
    return ids;
}

// A product whose provider has no list to give.
class SilentSpineProvider final : public SpineProvider {
public:
    std::optional<QList<WorkflowStep>> spine(const std::optional<QString>&, const SystemProfile&,
                                             const SetupProbeBundle&) const override {
        return std::nullopt;
    }
    QList<SetupRemediation> remediations(const QString&, const SystemProfile&,
                                         const SetupProbeBundle&) const override {
        return {};
    }
};

} // namespace

TEST(EffectivePlugins, EachProductGetsItsOwnOrClaudeCodes) {
    const struct {
        const char* name;
        const ProductConfig& config;
        std::type_index prober, spineProvider, verifier, spineCopy;
        // The first step is clt for every product, so the second domain is what tells the lists
        // apart: shell-config for cli, homebrew for the others.
        const char* secondDomain; // tells whose step list it is
    } products[] = {
        {"java", ProductConfig::javaDiagnosis(), typeid(ClaudeSetupProber),
         typeid(ClaudeSpineProvider), typeid(ClaudeSetupVerifier), typeid(ClaudeSpineCopyProvider),
         "homebrew"},
        {"cli", cliProduct(), typeid(BrewProber), typeid(CliSpineProvider), typeid(CliVerifier),
         typeid(CliSpineCopy), "shell-config"},
        {"brew", brewProduct(), typeid(BrewProber), typeid(BrewSpineProvider), typeid(BrewVerifier),
         typeid(BrewSpineCopy), "homebrew"},
        {"claude", claudeProduct(), typeid(ClaudeSetupProber), typeid(ClaudeSpineProvider),
         typeid(ClaudeSetupVerifier), typeid(ClaudeSpineCopyProvider), "homebrew"},
    };
    const FixtureMac mac(FixtureMac::Kind::newAppleSilicon);
    const auto profile = mac.profiler().profile();
    for (const auto& product : products) {
        SCOPED_TRACE(product.name);
        const ScopedProductConfig running(product.config);
        const EffectivePlugins plugins = resolvePlugins(product.config);
        EXPECT_EQ(typeOf(plugins.prober), product.prober);
        EXPECT_EQ(typeOf(plugins.spineProvider), product.spineProvider);
        EXPECT_EQ(typeOf(plugins.verifier), product.verifier);
        EXPECT_EQ(typeOf(plugins.spineCopy), product.spineCopy);
        // Whatever else differs between products, each resolves to the same stage catalogue class.
        EXPECT_EQ(typeOf(plugins.stageCatalog), std::type_index(typeid(ClaudeStageCatalog)));

        const auto probes = plugins.prober->probe(
            ShellRunner{mac.runner(), ToolLocationsSource::fixed({})}, mac.fs());
        const auto steps = plugins.spine(profile, probes);
        // ASSERT rather than EXPECT, so that a short list stops the test before steps[1] is read.
        ASSERT_GE(steps.size(), 2);
        EXPECT_EQ(steps[0].stage->domainID(), "clt");
        EXPECT_EQ(steps[1].stage->domainID(), product.secondDomain);
    }
}

TEST(EffectivePlugins, AProviderWithoutAListFallsBackToClaudeCodeSteps) {
    ProductConfig config = cliProduct();
    config.spineProvider = std::make_shared<SilentSpineProvider>();
    const ScopedProductConfig running(config);
    const EffectivePlugins plugins = resolvePlugins(config);
    // resolvePlugins keeps the configured provider as it is; the fallback happens only when spine
    // is asked for a list.
    EXPECT_EQ(plugins.spineProvider, config.spineProvider);

    SystemProfile profile;
    profile.architecture = Architecture::intel;
    // With an Intel profile and empty probes, the fallback gives ClaudeSpineProvider's list: 13
    // steps, with claude-cli third.
    const auto steps = plugins.spine(profile, {});
    EXPECT_EQ(domainIDs(steps), domainIDs(ClaudeSpineProvider::spine(profile, {})));
    EXPECT_EQ(steps.size(), 13);
    EXPECT_EQ(steps[2].stage->domainID(), "claude-cli");
}

TEST(EffectivePlugins, FallbacksAreSharedAndTheCatalogueIsTheOneCatalogue) {
    const auto java = resolvePlugins(ProductConfig::javaDiagnosis());
    const auto again = resolvePlugins(ProductConfig::javaDiagnosis());
    // Pointer equality shows that two resolutions return the same fallback verifier instance, not
    // fresh copies.
    EXPECT_EQ(java.verifier, again.verifier);
    EXPECT_EQ(java.stageCatalog->skills(true), AgentSkill::catalog(true));
    // The java and cli products resolve to catalogues that list the same MCP servers.
    EXPECT_EQ(java.stageCatalog->mcpServers(),
              resolvePlugins(cliProduct()).stageCatalog->mcpServers());
}
