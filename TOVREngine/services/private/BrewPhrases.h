#pragma once

#include "platform/SystemProfile.h"

#include <QString>
#include <QStringView>

namespace tovr {

// What Homebrew's own words say about one attempt, read from its lower-cased output. Only the
// Homebrew runner asks; a new phrase changes this file, not the runner's callers.
struct BrewPhrases {
    static bool isAlreadyInstalledNotice(QStringView output);
    static bool isSudoWrapperBypassed(QStringView output);
    static bool isAuthenticationFailure(QStringView output);
    // macOS refused to change an app in /Applications: App Management is not allowed.
    static bool isAppManagementRefusal(QStringView output);

    // Homebrew has no ready-made build (bottle) of a formula for this Mac, and would not
    // build it, or could not without the full Xcode: trying again cannot help.
    enum class MissingBuild { none, noBottle, needsXcode };
    static MissingBuild missingBuild(QStringView output);
    // Why, named by the Mac's macOS or chip, and what would work instead.
    static QString missingBuildSentence(const QString& formula, MissingBuild why,
                                        OperatingSystemVersion macOS, Architecture chip);
};

} // namespace tovr
