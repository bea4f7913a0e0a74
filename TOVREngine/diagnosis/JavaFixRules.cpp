/*
 * Picks the Java fix for a Mac from its profile and reads a verification result against the fix
 * that ran. The two pickers test the profile's version managers in a fixed order, and the first
 * one present wins. The verify helpers first reduce a result to a VerifyOutcome, and the title and
 * explainer are then worded from that outcome.
 */
#include "diagnosis/JavaFixRules.h"

#include "model/Diagnosis.h"
#include "platform/JDKInfo.h"

namespace tovr {

namespace {

// A whole decimal integer: one optional sign, then ASCII digits only, within 64 bits.
std::optional<qint64> wholeInteger(QStringView text) {
    // The sign is only stepped over here and stays in the text for toLongLong, so "-7" gives -7. A
    // lone sign or an empty text fails the size check.
    const qsizetype start = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (text.size() == start)
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    // ok turns false when the digits overflow 64 bits, such as twenty nines, so an overflow gives
    // nothing rather than a clamped value.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The major version jEnv registers a JDK under: the first dotted piece of its version,
// else the whole version, else the recommended major.
qint64 jenvMajor(const QString& version) {
    // For example, "17.0.2" gives 17, "21" gives 21 and "1.8.0" gives 1. An empty version, or one
    // such as "17-ea", falls through to the recommended major.
    const QStringList pieces = version.split(u'.', Qt::SkipEmptyParts);
    const QString first = pieces.isEmpty() ? QString() : pieces.first();
    if (auto major = wholeInteger(first))
        return *major;
    if (auto major = wholeInteger(version))
        return *major;
    return kRecommendedJavaMajorVersion;
}

} // namespace

// Homebrew is tried before SDKMAN, so a Mac with both gets the brew install. Each manager names
// the package its own way: for major 21 that is "temurin@21", "21-tem" or "temurin-21".
Remediation JavaFixRules::remediationForMajor(qint64 major, const SystemProfile& profile) {
    const QString n = QString::number(major);
    if (profile.homebrewPrefix)
        return Remediation::installTemurinViaBrew(QStringLiteral("temurin@") + n);
    if (profile.sdkmanRoot)
        return Remediation::installViaSDKMAN(n + QStringLiteral("-tem"));
    if (profile.miseExecutable)
        return Remediation::installViaMise(QStringLiteral("temurin-") + n);
    if (profile.jenvRoot)
        return Remediation::installViaPKGThenJEnv(major);
    if (profile.isLikelyDeveloper() && profile.canInstallHomebrew())
        return Remediation::installHomebrewThenTemurin(QStringLiteral("temurin@") + n);
    return Remediation::installViaPKG(major);
}

// Homebrew plays no part in this choice. Without SDKMAN, mise or jEnv, the JDK's path goes into
// the zprofile fix.
Remediation JavaFixRules::recommendedRemediation(const JDKInfo& jdk, const SystemProfile& profile) {
    if (profile.sdkmanRoot)
        return Remediation::setJavaHomeViaSDKMAN(jdk.version + QStringLiteral("-tem"));
    if (profile.miseExecutable)
        return Remediation::setJavaHomeViaMise(QStringLiteral("temurin-") + jdk.version);
    if (profile.jenvRoot)
        return Remediation::setJavaHomeViaJenv(jdk.path, jenvMajor(jdk.version));
    return Remediation::writeJavaHomeToZprofile(jdk.path);
}

bool JavaFixRules::isJavaHomeKind(const Remediation& remediation) {
    return remediation.row().verifies == RemediationKind::Verifies::javaHome;
}

// An install whose result passes still needs the JAVA_HOME follow-up when the result shows
// JAVA_HOME absent or empty. A JAVA_HOME fix that passes needs nothing more.
JavaFixRules::VerifyOutcome JavaFixRules::verifyOutcome(const Remediation& remediation,
                                                        const Verifier::Result& result) {
    const bool javaHomeKind = isJavaHomeKind(remediation);
    if (!result.isPassing(javaHomeKind))
        return VerifyOutcome::failed;
    if (javaHomeKind)
        return VerifyOutcome::passed;
    if (!result.javaHomeValue || result.javaHomeValue->isEmpty())
        return VerifyOutcome::passedNeedsJavaHome;
    return VerifyOutcome::passed;
}

QString JavaFixRules::verifyTitle(const Remediation& remediation, VerifyOutcome outcome) {
    const bool javaHomeKind = isJavaHomeKind(remediation);
    if (outcome == VerifyOutcome::failed)
        return javaHomeKind ? QStringLiteral("Java configuration incomplete")
                            : QStringLiteral("Java install incomplete");
    return javaHomeKind ? QStringLiteral("Java configured") : QStringLiteral("Java installed");
}

QString JavaFixRules::verifyExplainer(VerifyOutcome outcome) {
    switch (outcome) {
    case VerifyOutcome::passed:
        return QStringLiteral("Here's the actual output from a fresh `'java -version'`.");
    case VerifyOutcome::passedNeedsJavaHome:
        return QStringLiteral("Java is installed, but your shell doesn't know where to find it "
                              "yet. One more step.");
    case VerifyOutcome::failed:
        // Breaking out of the switch makes the sentence below cover failed and any value outside
        // the enum.
        break;
    }
    return QStringLiteral("The remediation completed but Java still isn't running correctly. "
                          "Read the article.");
}

std::optional<QString> JavaFixRules::legacyWarning(const Remediation& remediation,
                                                   const Verifier::Result& result) {
    if (!remediation.as<Remediation::KeepCurrentLegacyJava>() || !result.isPassing(true))
        return std::nullopt;
    // A result parsed to major 8 reads "Java 8 cannot run…". Output with no readable major reads
    // "this old version".
    const auto major = parseJavaMajorVersion(result.javaVersionOutput);
    return QStringLiteral("JAVA_HOME is now set, but Java ") +
           (major ? QString::number(*major) : QStringLiteral("this old version")) +
           QStringLiteral(" cannot run software that requires a newer Java.");
}

} // namespace tovr
