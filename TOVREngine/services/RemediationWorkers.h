#pragma once

#include "platform/AppServices.h"
#include "platform/JDKInfo.h"
#include "platform/ProbeRunner.h"
#include "platform/StreamEvent.h"
#include "platform/WorkerTask.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace tovr {

// The installers and version-manager runners one run of a `Remediation` calls, each one blocking
// call on the caller's task (never the GUI thread): it hands `sink` its events, the last
// one its ending, and cancelling `task` stops the child it runs.
class RemediationWorkers {
public:
    using Sink = StreamSink;

    virtual ~RemediationWorkers() = default;

    // A cask install through `brew` with the password dialog's `prompt` (empty: none) and
    // no recovery beyond the forced install and the one retry.
    virtual void installCask(const QString& brewPath, const QString& cask, const QString& prompt,
                             const Sink& sink, WorkerTask& task) const = 0;
    virtual void installHomebrew(const Sink& sink, WorkerTask& task) const = 0;
    // `words` follow "sdk"; the runner quotes each.
    virtual void runSDKMAN(const QStringList& words, const Sink& sink, WorkerTask& task) const = 0;
    virtual void miseInstallJava(const QString& version, const Sink& sink,
                                 WorkerTask& task) const = 0;
    virtual void miseUseGlobalJava(const QString& version, const Sink& sink,
                                   WorkerTask& task) const = 0;
    virtual void jenvSetGlobal(const QString& jdkPath, qint64 major, const Sink& sink,
                               WorkerTask& task) const = 0;
    virtual void installPKG(qint64 major, const QString& prompt, const Sink& sink,
                            WorkerTask& task) const = 0;

    // The ~/.zshrc lines each version manager still lacks.
    virtual QStringList missingMiseActivation() const = 0;
    virtual QStringList missingJEnvInit() const = 0;
    // The JDKs installed now, from a fresh probe, and the programs that did not answer
    // within a probe's bound (what they would list is unknown). Cancelling `task` ends the
    // probe's children at once.
    struct FoundJDKs {
        QList<JDKInfo> jdks;
        QStringList unanswered;
    };
    virtual FoundJDKs installedJDKs(WorkerTask& task) const = 0;
    // Where the user's login shell keeps zsh's start-up files.
    virtual ToolLocationsSource toolLocations() const = 0;
};

// The live workers, each built from `services` when it is called; each of the JDK probe's
// programs has `probeLimit` to answer.
std::shared_ptr<RemediationWorkers>
liveRemediationWorkers(const AppServices& services,
                       std::chrono::milliseconds probeLimit = ProbeRunner::kLimit);

} // namespace tovr
