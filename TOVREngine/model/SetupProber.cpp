#include "model/SetupProber.h"

#include "platform/ProbeRunner.h"
#include "platform/SystemProfiler.h"

namespace tovr {

SetupProber::Checked SetupProber::check(const SystemProfiler& profiler,
                                        const std::shared_ptr<FileSystemOperating>& fs) const {
    Checked checked;
    QStringList unanswered;
    checked.profile = profiler.profileAlongside(
        loginShellQuestions(profiler.shell, fs), [&](const ShellRunner& shell) {
            const auto bounded = std::make_shared<ProbeRunner>(shell.process, profiler.probeLimit);
            checked.probes = probe(ShellRunner{bounded, shell.locations}, fs);
            unanswered = bounded->unanswered();
        });
    for (const QString& program : unanswered)
        if (!checked.profile.unanswered.contains(program))
            checked.profile.unanswered << program;
    return checked;
}

} // namespace tovr
