/*
 * Holds the shared product values: a URL joiner for article links, the standard consent text, the
 * Java diagnosis product and the process-wide current product. The current product lives in a
 * function-local static behind a mutex. current() hands out a copy and setCurrent() replaces the
 * whole value, so a reader never sees a half-written one. Until setCurrent() runs, current()
 * returns a copy of javaDiagnosis().
 */
#include "model/ProductConfig.h"

#include "model/JavaProfile.h"

#include <mutex>

namespace tovr {

namespace {

// Joins with exactly one slash by dropping leading slashes from the path and trailing slashes from
// the base path. For example, base path "/articles/" and path "//java/download" give
// "/articles/java/download". A path of "" or "/" returns the base untouched, trailing slash
// included.
QUrl appendPath(const QUrl& base, QStringView path) {
    while (path.startsWith(u'/'))
        path = path.mid(1);
    if (path.isEmpty())
        return base;
    QString basePath = base.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    QUrl url = base;
    url.setPath(basePath + QLatin1Char('/') + path.toString());
    return url;
}

// The running product. Written once by the application entry before other threads
// exist (and by tests between cases); the mutex keeps every read a whole copy.
struct CurrentProduct {
    std::mutex mutex;
    // Starts as a copy of the Java product, so current() needs no earlier setCurrent().
    ProductConfig config = ProductConfig::javaDiagnosis();
};

CurrentProduct& currentProduct() {
    // Built on the first call; C++ runs this initialisation only once, even if first calls race.
    static CurrentProduct product;
    return product;
}

} // namespace

QUrl articleSiteURL(QStringView path) {
    return appendPath(QUrl(articleSiteRoot.toString()), path);
}

QUrl ProductURLs::article(QStringView path) const {
    return appendPath(articleBase, path);
}

const ConsentCopy& ConsentCopy::standard() {
    static const ConsentCopy copy{
        QStringLiteral("What this app does"),
        {QStringLiteral("Checks and installs Java, if you wish."),
         QStringLiteral("Performs a system check for your Mac setup."),
         QStringLiteral("Asks for your permission before installing or changing anything.")},
        QStringLiteral("Your privacy and Mac integrity are respected"),
        {QStringLiteral("The app never identifies you and never records your IP address."),
         QStringLiteral("No passwords or file contents are ever recorded."),
         QStringLiteral("Usage events are anonymous."),
         QString::fromUtf8("The “How did we do?” score is reported anonymously."),
         QStringLiteral("A random session ID is created for anonymous usage counts.")},
    };
    return copy;
}

QStringList ConsentCopy::setupPrivacyBullets() {
    QStringList bullets = standard().privacyBullets;
    // Drops every bullet that contains "score" (case-sensitive); of the five standard bullets only
    // the "How did we do?" line matches, which leaves four.
    bullets.removeIf([](const QString& line) { return line.contains(u"score"); });
    return bullets;
}

const ProductConfig& ProductConfig::javaDiagnosis() {
    // The URLs are positional and must follow the field order of ProductURLs; articleBase is the
    // site root itself, and only the Warp link is built outside the article site.
    static const ProductConfig config{
        .appID = QStringLiteral("qlm-java"),
        .displayName = QStringLiteral("Quellmend for Java"),
        .appSupportDirName = QStringLiteral("Quellmend"),
        .userDefaultsPrefix =
            publisherDefaultsPrefix.toString() + QStringLiteral(".quellmend.java"),
        .shellConfigMarker = QStringLiteral("Quellmend"),
        .datedShellMarker = true,
        .cacheDirName = QStringLiteral("Quellmend"),
        .copy = ProductCopy{QStringLiteral("Diagnose and fix common Mac setup errors."),
                            QStringLiteral("Diagnose Java"), std::nullopt},
        .urls =
            ProductURLs{
                articleSiteURL(u""),
                articleSiteURL(u"/quellmend/privacy"),
                articleSiteURL(u"/java/download"),
                articleSiteURL(u"/java/unable-to-locate"),
                articleSiteURL(u"/java/java-home"),
                articleSiteURL(u"/commandlinetools"),
                articleSiteURL(u"/macos/upgrade"),
                QUrl(warpSiteRoot.toString() +
                     QStringLiteral("/mac-terminal?utm_source=lumbrook&utm_medium=app"
                                    "&utm_campaign=lumbrook_20260516&utm_content=quellmend_audit")),
            },
        .consent = ConsentCopy::standard(),
        .diagnosisProfile = std::make_shared<JavaProfile>(),
        .goalPrompt = std::nullopt,
        .nextStepPrompt = std::nullopt,
        .offerCatalog = {},
        .flow = SetupFlow::diagnose,
        .spineProvider = nullptr,
        .verifier = nullptr,
        .sharedDomainCopy = SharedDomainCopy::standard(),
        .spinePolicy = {},
        .prober = nullptr,
        .spineCopy = nullptr,
        .stageCatalog = nullptr,
    };
    return config;
}

ProductConfig ProductConfig::current() {
    auto& product = currentProduct();
    std::lock_guard lock(product.mutex);
    // Copies under the lock; the copy shares the plug-in pointers rather than cloning them.
    return product.config;
}

void ProductConfig::setCurrent(ProductConfig config) {
    auto& product = currentProduct();
    std::lock_guard lock(product.mutex);
    product.config = std::move(config);
}

} // namespace tovr
