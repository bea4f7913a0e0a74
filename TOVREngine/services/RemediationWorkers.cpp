/*
 * Backs the RemediationWorkers interface with live workers, each built anew from one AppServices
 * bundle on every call. Homebrew casks, the Homebrew installer and the package installer come from
 * ServiceWorkers. The SDKMAN, mise and jenv runners are made here over a login ShellRunner and the
 * file system's home folder. Nothing is cached between calls. The JDK probe alone gets its own
 * bounded process runner, so a program that never answers is reported back instead of stalling the
 * task.
 */
#include "services/RemediationWorkers.h"

#include "platform/Probes.h"
#include "platform/ShellRunner.h"
#include "services/BrewRunner.h"
#include "services/JEnvRunner.h"
#include "services/MiseRunner.h"
#include "services/PKGInstaller.h"
#include "services/SDKMANRunner.h"
#include "services/ServiceWorkers.h"

namespace tovr {

namespace {

class LiveRemediationWorkers final : public RemediationWorkers {
public:
    LiveRemediationWorkers(AppServices services, std::chrono::milliseconds probeLimit)
        : s_(std::move(services)), probeLimit_(probeLimit) {}

    void installCask(const QString& brewPath, const QString& cask, const QString& prompt,
                     const Sink& sink, WorkerTask& task) const override {
        // CaskRecoveryPolicy::none() is passed, so a failed cask ends as it failed. The Temurin
        // fix in SetupRemediationRunner asks the brew runner for its Temurin policy instead.
        shared().brewRunner(brewPath).installCask(
            cask, prompt, BrewRunner::CaskRecoveryPolicy::none(), sink, task);
    }

    void installHomebrew(const Sink& sink, WorkerTask& task) const override {
        shared().homebrewInstaller().install(sink, task);
    }

    void runSDKMAN(const QStringList& words, const Sink& sink, WorkerTask& task) const override {
        // SDKMAN is looked for under ~/.sdkman of the file system's home folder; the runner is
        // rebuilt on each call, so a changed home is picked up.
        SDKMANRunner{home() + QStringLiteral("/.sdkman"), shell(), s_.fs}.run(words, sink, task);
    }

    void miseInstallJava(const QString& version, const Sink& sink,
                         WorkerTask& task) const override {
        mise().installJava(version, sink, task);
    }

    void miseUseGlobalJava(const QString& version, const Sink& sink,
                           WorkerTask& task) const override {
        mise().useGlobalJava(version, sink, task);
    }

    void jenvSetGlobal(const QString& jdkPath, qint64 major, const Sink& sink,
                       WorkerTask& task) const override {
        jenv().setGlobal(jdkPath, major, sink, task);
    }

    void installPKG(qint64 major, const QString& prompt, const Sink& sink,
                    WorkerTask& task) const override {
        shared().pkgInstaller().install(major, prompt, sink, task);
    }

    QStringList missingMiseActivation() const override { return mise().ensureShellActivation(); }
    QStringList missingJEnvInit() const override { return jenv().ensureShellInit(); }

    FoundJDKs installedJDKs(WorkerTask& task) const override {
        // Bounded: a hung java_home or start-up file must not hold the job for ever.
        const auto bounded = std::make_shared<ProbeRunner>(s_.processRunner, probeLimit_);
        // collect takes a function that returns the task's latch, so cancelling the task reaches
        // the probe's children while they run.
        const ProbeBundle bundle = Probes{ShellRunner{bounded, s_.toolLocations}, s_.fs}.collect(
            [&task] { return task.latch(); });
        // The bounded runner, not the shared one, knows which programs exceeded probeLimit_, so
        // its unanswered list goes out beside the JDKs.
        return {bundle.installedJDKs, bounded->unanswered()};
    }

    ToolLocationsSource toolLocations() const override { return s_.toolLocations; }

private:
    // The shared workers with their usual addresses and pauses.
    ServiceWorkers shared() const { return ServiceWorkers{s_}; }
    QString home() const { return s_.fs->homeDirectory(); }
    ShellRunner shell() const { return ShellRunner{s_.processRunner, s_.toolLocations}; }
    MiseRunner mise() const { return MiseRunner{QStringLiteral("/usr/bin/env"), shell(), s_.fs}; }
    JEnvRunner jenv() const {
        return JEnvRunner{home() + QStringLiteral("/.jenv"), shell(), s_.fs};
    }

    AppServices s_;
    std::chrono::milliseconds probeLimit_;
};

} // namespace

// Copies the services into the worker; probeLimit takes ProbeRunner::kLimit unless the caller
// gives another.
std::shared_ptr<RemediationWorkers> liveRemediationWorkers(const AppServices& services,
                                                           std::chrono::milliseconds probeLimit) {
    return std::make_shared<LiveRemediationWorkers>(services, probeLimit);
}

} // namespace tovr
