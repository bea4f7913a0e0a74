#pragma once

#include <memory>

#include "model/SetupProbeBundle.h"
#include "platform/FileSystemOperating.h"
#include "platform/ShellRunner.h"
#include "platform/SystemProfile.h"

#include <QStringList>

namespace tovr {

struct SystemProfiler;

// Gathers a product's facts about the Mac. Never fails: what cannot be found is absent,
// false or empty. Blocks; safe to call from any thread.
class SetupProber {
public:
    virtual ~SetupProber() = default;
    virtual SetupProbeBundle probe(const ShellRunner& shell,
                                   const std::shared_ptr<FileSystemOperating>& fs) const = 0;
    // The commands probe() asks a login shell as the Mac is now, so that a check can ask them
    // of one shell; one it asks besides gets a shell of its own. Blocks while the login shell
    // is first read.
    virtual QStringList loginShellQuestions(const ShellRunner& shell,
                                            const std::shared_ptr<FileSystemOperating>& fs) const {
        (void)shell;
        (void)fs;
        return {};
    }

    struct Checked {
        SystemProfile profile;
        SetupProbeBundle probes;
    };
    // A check of the Mac: `profiler`'s profile taken while probe() runs, the two asking their
    // login-shell questions of one shell. Every program ends at the profiler's bound; those
    // that did not answer are named in the profile's `unanswered`.
    Checked check(const SystemProfiler& profiler,
                  const std::shared_ptr<FileSystemOperating>& fs) const;
};

} // namespace tovr
