/*
 * Queries the Adoptium assets service for the newest JDK installer of one major version and
 * architecture, and returns the first asset's installer details. The URL is built from the base,
 * the request is sent with a timeout, and the JSON list is decoded strictly. Only then is the
 * first asset's installer checked for a usable link and checksum. The architecture name comes from
 * the injected machine callback when it is set, otherwise from the build target.
 */
#include "services/AdoptiumAPI.h"

#include "platform/DomainError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrlQuery>

namespace tovr {

namespace {

// A missing key, a null or a number all count as "no text" and throw DecodingError naming the
// object kind and the key.
QString requiredString(const QJsonObject& object, const char* key, const char* type) {
    const auto value = object.value(QLatin1String(key));
    if (!value.isString())
        throw AdoptiumAPI::DecodingError(
            QStringLiteral("The Adoptium answer's %1 has no text \"%2\".")
                .arg(QLatin1String(type), QLatin1String(key)));
    return value.toString();
}

} // namespace

QUrl AdoptiumAPI::defaultBaseURL() {
    return QUrl(QStringLiteral("https://api.adoptium.net"));
}

QString AdoptiumAPI::architecture() const {
    // An empty machine function means the build architecture. An unknown answer from it also ends
    // there, through architectureName.
    return machine ? architectureName(machine()) : buildArchitecture();
}

QString AdoptiumAPI::architectureName(Architecture machine) {
    switch (machine) {
    case Architecture::appleSilicon:
        return QStringLiteral("aarch64");
    case Architecture::intel:
        return QStringLiteral("x64");
    case Architecture::unknown:
        break;
    }
    // Unknown hardware is answered with the build's own architecture.
    return buildArchitecture();
}

QString AdoptiumAPI::buildArchitecture() {
#if defined(__aarch64__) || defined(__arm64__)
    // Chosen at compile time: ARM builds ask for aarch64, every other build for x64.
    return QStringLiteral("aarch64");
#else
    return QStringLiteral("x64");
#endif
}

AdoptiumAPI::AssetMetadata
AdoptiumAPI::latestInstaller(qint64 majorVersion, const QString& architecture,
                             std::shared_ptr<HTTPCancellation> cancellation) const {
    QUrl url = baseURL;
    QString path = url.path();
    // Trailing slashes are trimmed so the paths join with one slash. For example, base path
    // "/api/" and major 21 give "/api/v3/assets/latest/21/hotspot".
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/v3/assets/latest/") + QString::number(majorVersion) +
                QStringLiteral("/hotspot"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("architecture"), architecture);
    query.addQueryItem(QStringLiteral("image_type"), QStringLiteral("jdk"));
    query.addQueryItem(QStringLiteral("os"), QStringLiteral("mac"));
    url.setQuery(query);
    // A base URL without a scheme or host is rejected before any request is sent.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw URLError(URLError::Code::badURL);

    HTTPRequest request;
    request.url = url;
    request.headers = {{"Accept", "application/json"}};
    request.timeoutSeconds = kTimeoutSeconds;
    const auto [body, response] = http->data(request, std::move(cancellation));
    // Any status but 200 is a server error, other 2xx codes included.
    if (response.statusCode != 200)
        throw URLError(URLError::Code::badServerResponse);

    QJsonParseError parseError;
    const auto document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("The Adoptium answer isn't valid JSON: ") +
                            parseError.errorString());
    if (!document.isArray())
        throw DecodingError(QStringLiteral("The Adoptium answer isn't a list of assets."));

    // Every asset must decode, as the whole answer is decoded before the first is used.
    struct Installer {
        QString link, checksum, name;
    };
    // Only the first asset's installer and release name are kept; later assets are only decoded.
    std::optional<Installer> firstInstaller;
    QString firstRelease;
    const auto assets = document.array();
    for (qsizetype i = 0; i < assets.size(); ++i) {
        if (!assets[i].isObject())
            throw DecodingError(QStringLiteral("An Adoptium asset isn't an object."));
        const auto asset = assets[i].toObject();
        const auto binary = asset.value(QLatin1String("binary"));
        if (!binary.isObject())
            throw DecodingError(QStringLiteral("An Adoptium asset has no \"binary\" object."));
        const QString release = requiredString(asset, "release_name", "asset");
        const auto installer = binary.toObject().value(QLatin1String("installer"));
        std::optional<Installer> decoded;
        // An absent or null installer leaves decoded empty. If that happens for the first asset,
        // the call fails below even when a later asset has an installer.
        if (!installer.isUndefined() && !installer.isNull()) {
            if (!installer.isObject())
                throw DecodingError(QStringLiteral("An Adoptium installer isn't an object."));
            const auto object = installer.toObject();
            decoded = Installer{requiredString(object, "link", "installer"),
                                requiredString(object, "checksum", "installer"),
                                requiredString(object, "name", "installer")};
        }
        // Index 0 is the asset whose installer is returned; the list's order decides which one
        // that is.
        if (i == 0) {
            firstInstaller = decoded;
            firstRelease = release;
        }
    }

    // An empty list also ends here, since firstInstaller was never set.
    if (!firstInstaller)
        throw DomainError(QLatin1String(kErrorDomain), 1,
                          QStringLiteral("No installer asset for Java ") +
                              QString::number(majorVersion) + QStringLiteral(" on ") +
                              architecture);
    // StrictMode makes a link with invalid characters fail isValid instead of being tolerantly
    // repaired.
    const QUrl link(firstInstaller->link, QUrl::StrictMode);
    // An empty link is rejected outright, and a relative link fails the scheme check.
    if (firstInstaller->link.isEmpty() || !link.isValid() || link.scheme().isEmpty())
        throw DomainError(QLatin1String(kErrorDomain), 2,
                          QStringLiteral("Invalid installer URL from Adoptium"));
    // Lower-casing normalises the hex. Only the length is checked: 64 characters passes, and any
    // other size is error 3, with the size in the message.
    const QString checksum = firstInstaller->checksum.toLower();
    if (checksum.size() != 64)
        throw DomainError(QLatin1String(kErrorDomain), 3,
                          QStringLiteral("Unexpected checksum format from Adoptium (") +
                              QString::number(checksum.size()) + QStringLiteral(" chars)"));
    return AssetMetadata{link, checksum, firstInstaller->name, firstRelease};
}

} // namespace tovr
