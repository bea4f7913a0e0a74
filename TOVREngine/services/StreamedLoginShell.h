#pragma once

#include "platform/CancellableProcess.h"
#include "platform/ProcessRunning.h"
#include "platform/StreamEvent.h"
#include "platform/WorkerTask.h"

#include <functional>

namespace tovr {

// Runs `command` in "/bin/zsh -l", framed, with nothing on its standard input, and hands
// every line the command itself prints (combined output) to `onLine` as it comes; what the
// start-up files print is left out. Returns the command's exit code: -1 when the shell
// could not start (after the line "Failed to start: " and the reason), when it ended
// before the command did, or when `latch` was canceled before the start. Registering with
// `latch` lets the caller's cancel terminate the shell. A `translated` program (Rosetta)
// starts the shell for the Mac's own processor, so what it installs is not the Intel build.
// Blocks; never throws.
qint32 runStreamedLoginShell(ProcessRunning& process, const QString& command,
                             const std::function<void(const QString&)>& onLine,
                             CancellableProcess* latch = nullptr, bool translated = false);

// The same for a job the user watches: one `output` per line, then `completed` with the
// command's code; a shell that cannot start is told as "Failed to start /bin/zsh: " and the
// reason. Cancelling `task` ends the shell; nothing else does.
void streamLoginShell(ProcessRunning& process, const QString& command, const StreamSink& sink,
                      WorkerTask& task, bool translated);

} // namespace tovr
