/*
 * Recognizes Homebrew and sudo outcomes by searching command output for fixed phrases, and turns a
 * missing build into a sentence for the user. Every phrase is lower case and QStringView::contains
 * is case-sensitive by default, so output must be lower-cased before these checks can match.
 * missingBuild classifies the output, and missingBuildSentence words the result for the Mac's chip
 * and macOS version.
 */
#include "services/private/BrewPhrases.h"

#include <QLatin1String>

#include <initializer_list>

namespace tovr {

namespace {

// Stops at the first phrase found; an empty list yields false.
bool containsAny(QStringView text, std::initializer_list<const char*> phrases) {
    for (const char* phrase : phrases)
        if (text.contains(QLatin1String(phrase)))
            return true;
    return false;
}

} // namespace

// Both phrases are required, so either one appearing alone in unrelated output does not count.
bool BrewPhrases::isAlreadyInstalledNotice(QStringView output) {
    return output.contains(QLatin1String("not upgrading")) &&
           output.contains(QLatin1String("already installed"));
}

// Output that matches here also matches isAuthenticationFailure through "a password is required",
// so the order in which a caller tests them decides the outcome.
bool BrewPhrases::isSudoWrapperBypassed(QStringView output) {
    return output.contains(QLatin1String("a terminal is required")) &&
           output.contains(QLatin1String("a password is required"));
}

bool BrewPhrases::isAuthenticationFailure(QStringView output) {
    // Any single phrase is enough.
    return containsAny(output, {"a password is required", "sudo: a password is required",
                                "user canceled", "sudo_askpass", "askpass", "authentication failed",
                                "execution error: user canceled"});
}

bool BrewPhrases::isAppManagementRefusal(QStringView output) {
    return output.contains(QLatin1String("operation not permitted")) &&
           output.contains(QLatin1String("/applications/"));
}

BrewPhrases::MissingBuild BrewPhrases::missingBuild(QStringView output) {
    // Xcode is checked first, so output holding both an Xcode phrase and "no bottle available!"
    // yields needsXcode.
    if (containsAny(output, {"a full installation of xcode.app", "xcode.app is required"}))
        return MissingBuild::needsXcode;
    if (output.contains(QLatin1String("no bottle available!")))
        return MissingBuild::noBottle;
    return MissingBuild::none;
}

QString BrewPhrases::missingBuildSentence(const QString& formula, MissingBuild why,
                                          OperatingSystemVersion macOS, Architecture chip) {
    if (why == MissingBuild::none)
        return {};
    // Homebrew builds bottles only for macOS 15 and later on Apple silicon.
    constexpr qint64 kOldestBottled = 15;
    QString mac = QStringLiteral("this Mac");
    QString instead;
    // Intel takes precedence over the version. A majorVersion of 0 or less is treated as unknown
    // and leaves "this Mac" with no extra advice, as does macOS 15 or later on Apple silicon.
    if (chip == Architecture::intel) {
        mac = QStringLiteral("Intel Macs");
        instead = QStringLiteral(" Homebrew now makes them only for Apple silicon; the tool's own "
                                 "installer from its website still works on this Mac.");
    } else if (macOS.majorVersion > 0 && macOS.majorVersion < kOldestBottled) {
        mac = QStringLiteral("macOS ") + QString::number(macOS.majorVersion);
        instead = QStringLiteral(" Homebrew now makes them only for macOS 15 and later; after "
                                 "updating macOS it installs.");
    }
    // Example: formula "foo", noBottle, Apple silicon on macOS 14 gives "Couldn't install foo:
    // Homebrew has no ready-made build of it for macOS 14, so trying again won't help. Homebrew
    // now makes them only for macOS 15 and later; after updating macOS it installs."
    QString sentence = QStringLiteral("Couldn't install ") + formula +
                       QStringLiteral(": Homebrew has no ready-made build of it for ") + mac;
    if (why == MissingBuild::needsXcode)
        sentence += QStringLiteral(", and building it here needs the full Xcode app");
    sentence += QStringLiteral(", so trying again won't help.") + instead;
    // The Xcode advice comes after the chip- or version-specific text, so it always ends the
    // sentence.
    if (why == MissingBuild::needsXcode)
        sentence += QStringLiteral(" Installing Xcode from the App Store also lets it build.");
    return sentence;
}

} // namespace tovr
