/*
 * Checks the process-wide product configuration. ProductConfig::current() defaults to the
 * javaDiagnosis product, whose links all hang off one article root. test::ScopedProductConfig
 * swaps in another configuration for the life of a scope and puts the previous one back when the
 * scope ends, including when scopes are nested. cliLike() builds a configuration with every
 * plug-in pointer null and a default spine policy; the tests use it both to check what that
 * construction defaults to and as the override. The last test reads current() from eight threads
 * while an override is held and counts any read that sees other values.
 */
#include "model/ProductConfig.h"
#include "model/JavaProfile.h"
#include "model/StageID.h"
#include "support/ScopedProductConfig.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace tovr;
using namespace Qt::Literals::StringLiterals;

namespace {

// Designated initialisers must follow ProductConfig's field declaration order. The link set is
// borrowed from the java diagnosis product, so only identity, copy and flow differ from it.
ProductConfig cliLike() {
    return ProductConfig{
        .appID = u"tovr-cli"_s,
        .displayName = u"Tovrin for the Command Line"_s,
        .appSupportDirName = u"Tovrin for the Command Line"_s,
        .userDefaultsPrefix = u"app.tovrin.tovr.cli"_s,
        .shellConfigMarker = u"Tovrin"_s,
        .datedShellMarker = false,
        .cacheDirName = u"TovrinCli"_s,
        .copy = ProductCopy{u"Explainer"_s, u"Check my setup"_s, u"Headline"_s},
        .urls = ProductConfig::javaDiagnosis().urls,
        .consent = ConsentCopy::standard(),
        .diagnosisProfile = std::make_shared<InertDiagnosisProfile>(),
        .goalPrompt = std::nullopt,
        .nextStepPrompt = std::nullopt,
        .offerCatalog = {},
        .flow = SetupFlow::setupWorkflow,
        .spineProvider = nullptr,
        .verifier = nullptr,
        .sharedDomainCopy = SharedDomainCopy::standard(),
        .spinePolicy = {},
        .prober = nullptr,
        .spineCopy = nullptr,
        .stageCatalog = nullptr,
    };
}

} // namespace

TEST(ProductConfig, TheJavaDiagnosisProductRunsUntilTheEntryReplacesIt) {
    const ProductConfig current = ProductConfig::current();
    EXPECT_EQ(current.appID, u"qlm-java"_s);
    // The default product runs the diagnose flow, so none of the setup-workflow plug-ins is set.
    // Its diagnosis profile is confirmed to be a JavaProfile through dynamic_cast.
    EXPECT_EQ(current.flow, SetupFlow::diagnose);
    EXPECT_FALSE(current.spineProvider || current.verifier || current.prober || current.spineCopy ||
                 current.stageCatalog);
    ASSERT_TRUE(current.diagnosisProfile);
    EXPECT_TRUE(dynamic_cast<const JavaProfile*>(current.diagnosisProfile.get()));

    EXPECT_EQ(current.consent, ConsentCopy::standard());
}

TEST(ProductConfig, LinksShareOneSiteRoot) {
    const ProductURLs& urls = ProductConfig::javaDiagnosis().urls;
    EXPECT_EQ(urls.articleBase, QUrl(u"https://tovrin.app/articles"_s));
    EXPECT_EQ(urls.privacy, QUrl(u"https://tovrin.app/articles/quellmend/privacy"_s));
    // Every listed link must be valid and absolute; the failure message prints the offending link.
    for (const QUrl& url :
         {urls.articleBase, urls.privacy, urls.installMethods, urls.troubleshooting, urls.envConfig,
          urls.commandLineTools, urls.macosUpgrade, urls.warpAffiliate})
        EXPECT_TRUE(url.isValid() && !url.isRelative()) << url.toString().toStdString();

    EXPECT_EQ(urls.warpAffiliate.path(), u"/mac-terminal"_s);
    EXPECT_EQ(urls.warpAffiliate.query(),
              u"utm_source=lumbrook&utm_medium=app&utm_campaign=lumbrook_20260516"
              "&utm_content=quellmend_audit"_s);

    // Article paths from policies and copy come with or without a leading slash.
    EXPECT_EQ(urls.article(u"tovrin/coming-soon"),
              QUrl(u"https://tovrin.app/articles/tovrin/coming-soon"_s));
    // A leading slash is dropped before joining, so "/java/java-home" lands on the same link as
    // envConfig. An empty path gives the article root itself.
    EXPECT_EQ(urls.article(u"/java/java-home"), urls.envConfig);
    EXPECT_EQ(urls.article(u""), urls.articleBase);
}

// Members given no value or {} keep their defaults. The spine policy's homebrew-independent set is
// exactly clt and homebrew, and its offers, article paths, privileged reason and readiness members
// are all empty or unset.
TEST(ProductConfig, FifteenFieldConstructionLeavesPlugInsAbsentAndSharedDefaults) {
    const ProductConfig config = cliLike();
    EXPECT_FALSE(config.spineProvider || config.verifier || config.prober || config.spineCopy ||
                 config.stageCatalog);
    EXPECT_EQ(config.sharedDomainCopy, SharedDomainCopy::standard());
    EXPECT_EQ(config.spinePolicy.homebrewIndependentDomains,
              (QSet<StageID>{StageID::clt, StageID::homebrew}));
    EXPECT_TRUE(config.spinePolicy.offers.isEmpty());
    EXPECT_TRUE(config.spinePolicy.stageArticlePaths.isEmpty());
    EXPECT_FALSE(config.spinePolicy.privilegedActionReason);
    EXPECT_FALSE(config.spinePolicy.networkReadiness || config.spinePolicy.diskReadiness);
}

TEST(ProductConfig, OverrideRestoresThePreviousProductEvenWhenNested) {
    const QString before = ProductConfig::current().appID;
    {
        // Each ScopedProductConfig holds the configuration it replaced. The inner scope ends first
        // and puts back the outer override; the outer one then restores the appID captured in
        // before.
        test::ScopedProductConfig cli(cliLike());
        EXPECT_EQ(ProductConfig::current().appID, u"tovr-cli"_s);
        // A key built from the current prefix picks up the override's prefix.
        EXPECT_EQ(ProductConfig::current().userDefaultsPrefix + u".consented"_s,
                  u"app.tovrin.tovr.cli.consented"_s);
        {
            ProductConfig other = cliLike();
            other.appID = u"other"_s;
            test::ScopedProductConfig inner(other);
            EXPECT_EQ(ProductConfig::current().appID, u"other"_s);
        }
        EXPECT_EQ(ProductConfig::current().appID, u"tovr-cli"_s);
    }
    EXPECT_EQ(ProductConfig::current().appID, before);
}

// Eight readers each copy current() 500 times. A copy with a different appID or flow, or an empty
// shared headline, counts as wrong. The atomic counter lets every thread add to it without a data
// race.
TEST(ProductConfig, ManyThreadsReadTheReplacedProductWhileNothingWrites) {
    test::ScopedProductConfig cli(cliLike());
    std::atomic<int> wrong = 0;
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&wrong] {
            for (int i = 0; i < 500; ++i) {
                const ProductConfig config = ProductConfig::current();
                if (config.appID != u"tovr-cli"_s || config.flow != SetupFlow::setupWorkflow ||
                    config.sharedDomainCopy.cltReady.headline.isEmpty())
                    ++wrong;
            }
        });
    for (auto& reader : readers)
        reader.join();
    // All 4000 reads must have seen the override.
    EXPECT_EQ(wrong, 0);
}
