#include "services/private/BrewPhrases.h"

#include <QLatin1String>

#include <initializer_list>

namespace tovr {

namespace {

bool containsAny(QStringView text, std::initializer_list<const char*> phrases) {
    for (const char* phrase : phrases)
        if (text.contains(QLatin1String(phrase)))
            return true;
    return false;
}

} // namespace

bool BrewPhrases::isAlreadyInstalledNotice(QStringView output) {
    return output.contains(QLatin1String("not upgrading")) &&
           output.contains(QLatin1String("already installed"));
}

bool BrewPhrases::isSudoWrapperBypassed(QStringView output) {
    return output.contains(QLatin1String("a terminal is required")) &&
           output.contains(QLatin1String("a password is required"));
}

bool BrewPhrases::isAuthenticationFailure(QStringView output) {
    return containsAny(output, {"a password is required", "sudo: a password is required",
                                "user canceled", "sudo_askpass", "askpass", "authentication failed",
                                "execution error: user canceled"});
}

bool BrewPhrases::isAppManagementRefusal(QStringView output) {
    return output.contains(QLatin1String("operation not permitted")) &&
           output.contains(QLatin1String("/applications/"));
}

} // namespace tovr
