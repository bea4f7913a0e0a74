#pragma once

#include <QtGlobal>

namespace tovr {

// Bringing the running copy forward when the application is started again. Since macOS 14 an
// application cannot take the front on its own: the one in front hands it over.

// The second start, in front, lets the running copy `pid` take the front.
void yieldActivationTo(qint64 pid);
// The running copy takes the front, as the system allows; elsewhere the window's own raise
// does it.
void activateApplication();

} // namespace tovr
