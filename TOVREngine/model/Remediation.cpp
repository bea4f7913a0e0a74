/*
 * Derives a remediation's id, title and explanation from its table row plus a text form of its
 * payload. Row lookup goes by the variant's index, so a compile-time check pins each variant
 * alternative to the Kind with the same number.
 */
#include "model/Remediation.h"

#include "platform/Overloaded.h"

#include <type_traits>

namespace tovr {

namespace {

using R = Remediation;
using K = Remediation::Kind;

// True when the variant alternative at the kind's number is exactly this payload type.
template <K kind, class Payload> constexpr bool holds() {
    return std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(kind), R::Value>,
                          Payload>;
}
// Fails the build if a payload is added, removed or reordered without the Kind enum changing to
// match, because kind() casts the variant index straight to Kind.
static_assert(std::variant_size_v<R::Value> == static_cast<std::size_t>(K::installHomebrew) + 1 &&
                  holds<K::installTemurinViaBrew, R::InstallTemurinViaBrew>() &&
                  holds<K::installViaSDKMAN, R::InstallViaSDKMAN>() &&
                  holds<K::installViaMise, R::InstallViaMise>() &&
                  holds<K::installViaPKG, R::InstallViaPKG>() &&
                  holds<K::installViaPKGThenJEnv, R::InstallViaPKGThenJEnv>() &&
                  holds<K::writeJavaHomeToZprofile, R::WriteJavaHomeToZprofile>() &&
                  holds<K::setJavaHomeViaSDKMAN, R::SetJavaHomeViaSDKMAN>() &&
                  holds<K::setJavaHomeViaMise, R::SetJavaHomeViaMise>() &&
                  holds<K::setJavaHomeViaJenv, R::SetJavaHomeViaJenv>() &&
                  holds<K::keepCurrentLegacyJava, R::KeepCurrentLegacyJava>() &&
                  holds<K::installHomebrewThenTemurin, R::InstallHomebrewThenTemurin>() &&
                  holds<K::installWarpViaBrew, R::InstallWarpViaBrew>() &&
                  holds<K::installHomebrewThenWarp, R::InstallHomebrewThenWarp>() &&
                  holds<K::installHomebrew, R::InstallHomebrew>(),
              "one payload per kind, in the order of RemediationKind::Kind");

} // namespace

// One visitor case per payload. Numbers print in decimal, so installViaPKG(17) gives "17". The
// jEnv case gives the major version, a colon, then the path, for example "21:" followed by the JDK
// path. InstallHomebrew has no payload and gives an empty string.
QString Remediation::payloadText() const {
    return std::visit(
        Overloaded{
            [](const R::InstallTemurinViaBrew& r) { return r.cask; },
            [](const R::InstallViaSDKMAN& r) { return r.candidate; },
            [](const R::InstallViaMise& r) { return r.version; },
            [](const R::InstallViaPKG& r) { return QString::number(r.version); },
            [](const R::InstallViaPKGThenJEnv& r) { return QString::number(r.version); },
            [](const R::WriteJavaHomeToZprofile& r) { return r.jdkPath; },
            [](const R::SetJavaHomeViaSDKMAN& r) { return r.candidate; },
            [](const R::SetJavaHomeViaMise& r) { return r.version; },
            [](const R::SetJavaHomeViaJenv& r) {
                return QString::number(r.majorVersion) + u':' + r.jdkPath;
            },
            [](const R::KeepCurrentLegacyJava& r) { return r.jdkPath; },
            [](const R::InstallHomebrewThenTemurin& r) { return r.temurinCask; },
            [](const R::InstallWarpViaBrew& r) { return r.cask; },
            [](const R::InstallHomebrewThenWarp& r) { return r.warpCask; },
            [](const R::InstallHomebrew&) { return QString(); },
        },
        value_);
}

QString Remediation::id() const {
    // Prefix plus payload text: for example, "pkg:" and 17 give "pkg:17", and installHomebrew
    // gives just "homebrew".
    return QString::fromLatin1(row().idPrefix) + payloadText();
}

QString Remediation::title() const {
    return QString::fromUtf8(row().title);
}

QString Remediation::explanation() const {
    // Only rows whose explanation holds %1 use the payload; the others come back as written.
    return RemediationKind::filled(row().explanation, payloadText());
}

} // namespace tovr
