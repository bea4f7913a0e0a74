#pragma once

#include "platform/ProcessRunning.h"

#include <QString>

#include <chrono>
#include <functional>

namespace tovr {

// Gives the children of a login shell that names no locale the one a new Terminal window
// gives its shell: an application opened from the Finder has no LANG, start-up files rarely
// set one, and without it every tool works in the C locale. LANG becomes the user's region
// (`defaults read -g AppleLocale`: "en_GB", "de_DE@currency=EUR", "zh-Hans_CN") as
// "xx_YY.UTF-8" where `installed` says the Mac has that locale, else "en_US.UTF-8". An
// environment that sets LANG, LC_ALL or LC_CTYPE, or is empty (the shell did not answer), is
// left as it is.
// `defaults` gets `limit` to answer; one that does not leaves "en_US.UTF-8", so no child
// waits on it.
void giveTerminalLocale(ProcessEnvironment& environment, ProcessRunning& runner,
                        const std::function<bool(const QString& locale)>& installed,
                        std::chrono::milliseconds limit = std::chrono::milliseconds(3000));

// Whether this Mac has the locale (a folder of that name in /usr/share/locale).
bool isMacLocaleInstalled(const QString& locale);

} // namespace tovr
