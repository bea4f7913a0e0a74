#pragma once

#include "platform/CancellableProcess.h"
#include "platform/ProcessRunning.h"

#include <functional>

namespace tovr {

// Runs `command` in "/bin/zsh -l", framed, with nothing on its standard input, and hands
// every line the command itself prints (combined output) to `onLine` as it comes; what the
// start-up files print is left out. Returns the command's exit code: -1 when the shell
// could not start (after the line "Failed to start: " and the reason), when it ended
// before the command did, or when `latch` was canceled before the start. Registering with
// `latch` lets the caller's cancel terminate the shell. Blocks; never throws.
qint32 runStreamedLoginShell(ProcessRunning& process, const QString& command,
                             const std::function<void(const QString&)>& onLine,
                             CancellableProcess* latch = nullptr);

} // namespace tovr
