#pragma once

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
};

} // namespace tovr
