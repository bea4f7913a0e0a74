#include "Activation.h"

namespace tovr {

// Off the Mac the window manager brings the raised window forward.
void bringRunningCopyForward(qint64) {}

void activateApplication() {}

} // namespace tovr
