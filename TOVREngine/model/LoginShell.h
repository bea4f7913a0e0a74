#pragma once

#include "platform/ProcessRunning.h"

#include <QString>

namespace tovr {

struct LoginShellResult {
    bool ok = false; // exit code 0 and some output
    QString output;  // standard output, trimmed
    bool operator==(const LoginShellResult&) const = default;
};

// Runs `command` in "/bin/zsh -l", so the login shell's PATH applies, and waits for it; only
// what the command printed counts (framed). Standard error is ignored. A shell that cannot
// start, or ends before the command does, gives (false, ""). Blocks; keep it
// off the GUI thread. Safe to call concurrently.
LoginShellResult runLoginShell(ProcessRunning& runner, const QString& command);

} // namespace tovr
