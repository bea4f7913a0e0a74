#pragma once

#include <QString>

namespace tovr {

// Ends (SIGKILL) every process of this user whose environment, as it was started, holds
// `name`=`value`: what a child of ours left running after leaving its process group and
// its shell's jobs (`setsid` in a subshell) still carries what we gave that child, and its
// own children inherit it. Give `value` fresh to each run. Never throws.
void endProcessesCarrying(const QString& name, const QString& value);

} // namespace tovr
