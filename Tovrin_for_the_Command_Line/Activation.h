#pragma once

#include <QtGlobal>

namespace tovr {

// Bringing the running copy forward when the application is started again. Since macOS 14 an
// application takes the front only when the system hands it over: a request of its own
// (`activate`) may be ignored, and a start that is not in front has nothing to yield.

// The second start asks the system to open the running copy `pid`, which brings it to the
// front as a click on its icon would; elsewhere the window's own raise does it.
void bringRunningCopyForward(qint64 pid);
// The running copy asks for the front, which the system may grant.
void activateApplication();

} // namespace tovr
