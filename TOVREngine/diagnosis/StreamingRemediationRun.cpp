/*
 * Builds, for each remediation, the ordered jobs that a JobRun carries out, and the ~/.zshrc
 * change that some of them offer. Every job of one run is a lambda that shares one Phases object
 * through a shared_ptr, so the file system and workers live as long as any job does. A phase
 * reports through its Context: log lines go out as Item::Line, and a proposed ~/.zshrc change goes
 * out as Item::ZshrcOffer. Each phase returns its own JobEnd, and phase() turns a thrown Error
 * into a logged sentence and -1. jobs() picks the list with std::visit: the Homebrew and cask
 * cases are handled inline, and every Java case goes to its javaJobs overload.
 */
#include "diagnosis/StreamingRemediationRun.h"

#include "diagnosis/StreamingRemediationModel.h"
#include "model/ProductConfig.h"
#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/Overloaded.h"
#include "platform/ProbeRunner.h"
#include "platform/StartupFile.h"
#include "services/HomebrewInstaller.h"
#include "services/InstallOutputFilter.h"

namespace tovr {

namespace {

using R = Remediation;
using Item = StreamingRemediationRun::Item;
using Context = StreamingRemediationRun::Run::Context;
using Job = StreamingRemediationRun::Run::Job;

// What the phases of one run share: the services they call. Each phase reports its own end.
struct Phases {
    // Used to find the brew executable, to check for the SDKMAN init script, and to locate and
    // read ~/.zshrc.
    std::shared_ptr<FileSystemOperating> fs;
    std::shared_ptr<RemediationWorkers> workers;

    // Every log line a phase writes goes through here, as an Item::Line sent on its own.
    static void line(const Context& context, const QString& text) {
        context.send({Item::Line{text}});
    }

    // One runner call: its lines to the log, its ending the phase's.
    template <class Call> static JobEnd follow(const Context& context, Call call) {
        // Only Output events become log lines; other event kinds add nothing to the log, and the
        // JobEnd comes from context.follow.
        return context.follow(call, [&context](const StreamEvent& event) {
            // An installer's colours and progress bars are codes for a terminal, not text.
            if (const auto* output = event.as<StreamEvent::Output>())
                line(context, InstallOutputFilter::plainText(output->text));
        });
    }

    JobEnd brewInstall(const Context& context, const QString& cask, const QString& prompt) const {
        // Without a brew executable the job ends with -1 and the worker is never called, so any
        // later phase of the run does not start.
        const std::optional<QString> brew = homebrewExecutable(*fs);
        if (!brew) {
            line(context,
                 QStringLiteral("Homebrew not found in /opt/homebrew/bin or /usr/local/bin."));
            return JobEnd::failed(-1);
        }
        // The cask and its password prompt go to the worker together with the sink that feeds
        // follow's handler.
        return follow(context, [&](const StreamSink& sink, WorkerTask& task) {
            workers->installCask(*brew, cask, prompt, sink, task);
        });
    }

    JobEnd homebrewInstall(const Context& context) const {
        // Logs the install command, naming the installer's default script URL, before the worker
        // starts.
        line(context, QStringLiteral("Running: /bin/bash -c \"$(curl -fsSL ") +
                          HomebrewInstaller::defaultInstallScriptURL().toString() +
                          QStringLiteral(")\""));
        return follow(context, [&](const StreamSink& sink, WorkerTask& task) {
            workers->installHomebrew(sink, task);
        });
    }

    JobEnd sdkman(const Context& context, const QStringList& words,
                  const QString& announcement) const {
        // The init script is looked for under the file system's home directory; if it is missing
        // the job logs that and ends with -1 without running SDKMAN.
        const QString initScript =
            fs->homeDirectory() + QStringLiteral("/.sdkman/bin/sdkman-init.sh");
        if (!fs->fileExists(initScript)) {
            line(context,
                 QStringLiteral("SDKMAN init script not found at ~/.sdkman/bin/sdkman-init.sh."));
            return JobEnd::failed(-1);
        }
        // The "Running: sdk …" line is logged only after the init script is found.
        line(context, announcement);
        return follow(context, [&](const StreamSink& sink, WorkerTask& task) {
            workers->runSDKMAN(words, sink, task);
        });
    }

    JobEnd jenvRegister(const Context& context, const QString& jdkPath, qint64 major) const {
        // For example, path "/x" and major 17 log "Registering /x with jEnv (major 17)…" before
        // the same set-global call that registerInstalled makes.
        line(context, QStringLiteral("Registering ") + jdkPath +
                          QStringLiteral(" with jEnv (major ") + QString::number(major) +
                          QStringLiteral(")…"));
        return jenvSetGlobal(context, jdkPath, major);
    }

    JobEnd jenvSetGlobal(const Context& context, const QString& jdkPath, qint64 major) const {
        return follow(context, [&](const StreamSink& sink, WorkerTask& task) {
            workers->jenvSetGlobal(jdkPath, major, sink, task);
        });
    }

    // The package install: its lines, then 0 once the installer completed, 1 after an error,
    // -1 when it ended with neither. The slow-step notices come from a thread of the
    // installer's own.
    JobEnd pkgPhase(const Context& context, qint64 major) const {
        // The same prompt text the model exposes as kTemurinPrompt.
        const QString prompt = QString::fromLatin1(StreamingRemediationModel::kTemurinPrompt);
        const JobEnd end = follow(context, [&](const StreamSink& sink, WorkerTask& task) {
            workers->installPKG(major, prompt, sink, task);
        });
        // A failed end that carries no exit code becomes -1; any other end is passed on unchanged.
        return end == JobEnd::failed(std::nullopt) ? JobEnd::failed(-1) : end;
    }

    // After the package: the JDK it put there, registered with jEnv.
    JobEnd registerInstalled(const Context& context, qint64 major) const {
        line(context, QStringLiteral("Locating installed Temurin…"));
        // The lookup runs under this job's task, and a cancel is checked right after it, so a
        // canceled run registers nothing.
        const auto found = workers->installedJDKs(context.task());
        if (context.isCanceled())
            return JobEnd::canceled();
        // With a program unanswered the list may lack the new JDK: only a match is taken,
        // never another JDK in its place.
        const bool partial = !found.unanswered.isEmpty();
        // orFirst is true only when every program answered. For example, with JDKs "11.0.2" then
        // "17.0.1": major 17 takes the second; major 21 takes "11.0.2" if nothing was unanswered,
        // and nothing otherwise.
        const auto jdk = StreamingRemediationModel::jdkToRegister(found.jdks, major, !partial);
        if (!jdk) {
            if (partial)
                line(context, unansweredSentence(found.unanswered));
            line(context, QStringLiteral("Installed Temurin but couldn't locate a Java "
                                         "installation to register with jEnv. You can run "
                                         "`jenv add /path/to/java` manually."));
            // Ends with 1, not the -1 used when a phase cannot start or throws.
            return JobEnd::failed(1);
        }
        line(context, QStringLiteral("Found ") + jdk->path);
        return jenvSetGlobal(context, jdk->path, major);
    }

    JobEnd offerZshrcChange(const Context& context, ZshrcSource source) const {
        // Builds the change without writing anything; the user applies it from the screen.
        const ZshrcPreparation prepared = prepareZshrc(*workers, fs, source);
        // A read error is logged but the phase still succeeds, so the run's end never depends on
        // ~/.zshrc, and an offer is sent only when there is a preview.
        if (prepared.readError)
            line(context, *prepared.readError);
        if (prepared.preview)
            context.send({Item::ZshrcOffer{*prepared.preview, source}});
        return JobEnd::succeeded();
    }
};

// A job of the run; what it throws ends the run with its sentence and -1.
template <class Body> Job phase(const std::shared_ptr<Phases>& phases, Body body) {
    // Each job holds its own copy of the shared_ptr, which keeps the common Phases alive for as
    // long as the job exists.
    return [phases, body = std::move(body)](const Context& context) {
        try {
            return body(*phases, context);
        } catch (const Error& error) {
            Phases::line(context, error.description());
            return JobEnd::failed(-1);
        }
    };
}

// The second phase of a Homebrew-first fix: the cask, announced.
Job secondPhase(const std::shared_ptr<Phases>& phases, QString cask, QString prompt,
                QString announcement) {
    return phase(phases, [=](Phases& p, const Context& context) {
        // An empty line separates the second phase's log from the Homebrew install's.
        p.line(context, QString());
        p.line(context, announcement);
        return p.brewInstall(context, cask, prompt);
    });
}

Job zshrcJob(const std::shared_ptr<Phases>& phases, ZshrcSource source) {
    return phase(phases, [source](Phases& p, const Context& context) {
        return p.offerZshrcChange(context, source);
    });
}

using Phased = std::shared_ptr<Phases>;

// The jobs of each Java fix, one overload per case, so that a new case without jobs does
// not build.
std::vector<Job> javaJobs(const R::InstallViaSDKMAN& r, const Phased& phases);
std::vector<Job> javaJobs(const R::SetJavaHomeViaSDKMAN& r, const Phased& phases);
std::vector<Job> javaJobs(const R::InstallViaMise& r, const Phased& phases);
std::vector<Job> javaJobs(const R::SetJavaHomeViaMise& r, const Phased& phases);
std::vector<Job> javaJobs(const R::InstallViaPKG& r, const Phased& phases);
std::vector<Job> javaJobs(const R::InstallViaPKGThenJEnv& r, const Phased& phases);
std::vector<Job> javaJobs(const R::SetJavaHomeViaJenv& r, const Phased& phases);
// The two ~/.zprofile fixes are reviewed as a diff and never run here.
std::vector<Job> javaJobs(const R::WriteJavaHomeToZprofile&, const Phased&) {
    // Returning no jobs keeps these cases out of the streaming run.
    return {};
}
std::vector<Job> javaJobs(const R::KeepCurrentLegacyJava&, const Phased&) {
    return {};
}

} // namespace

ZshrcPreparation prepareZshrc(const RemediationWorkers& workers,
                              const std::shared_ptr<FileSystemOperating>& fs, ZshrcSource source) {
    // mise asks for its activation lines and jEnv for its init lines; whichever version manager is
    // chosen reports the lines that ~/.zshrc lacks.
    const bool mise = source == ZshrcSource::mise;
    const QStringList lines = mise ? workers.missingMiseActivation() : workers.missingJEnvInit();
    // With nothing missing the result holds neither a preview nor an error, so offerZshrcChange
    // sends nothing and logs nothing.
    if (lines.isEmpty())
        return {};
    const StartupFile file =
        StartupFile::of(*fs, workers.toolLocations().get(), QStringLiteral(".zshrc"));
    // When no path can be settled, file.untold becomes the read error and no preview is built.
    if (!file.path)
        return {{}, file.untold};
    const QString& zshrc = *file.path;
    // The writer marks its block with the product's shell marker.
    const FileAppendWriter writer(zshrc, fs, ProductConfig::current().shellMarker());
    try {
        // The label names the block by version manager; the last argument is a predicate that
        // answers false for every line.
        return {writer.preview(
                    lines, mise ? QStringLiteral("Mise activation") : QStringLiteral("jEnv init"),
                    [](const QString&) { return false; }),
                {}};
    } catch (const Error& error) {
        // For example: "Couldn't read ~/.zshrc: <description>", with the path shown from the home
        // directory.
        return {{},
                QStringLiteral("Couldn't read ") + shownFromHome(*fs, zshrc) +
                    QStringLiteral(": ") + error.description()};
    }
}

std::vector<Job> StreamingRemediationRun::jobs(const Remediation& remediation,
                                               std::shared_ptr<FileSystemOperating> fs,
                                               std::shared_ptr<RemediationWorkers> workers) {
    // A single Phases object serves every job this call returns.
    auto phases = std::make_shared<Phases>(Phases{std::move(fs), std::move(workers)});
    const auto homebrew =
        phase(phases, [](Phases& p, const Context& context) { return p.homebrewInstall(context); });
    // Each cask job copies its cask and prompt into the job, so the job does not refer to this
    // function's locals.
    const auto brewCask = [&](const QString& cask, const QString& prompt) {
        return phase(phases, [=](Phases& p, const Context& context) {
            return p.brewInstall(context, cask, prompt);
        });
    };
    const QString temurinPrompt = QString::fromLatin1(StreamingRemediationModel::kTemurinPrompt);
    // The generic lambda takes every alternative not named above; an alternative with no javaJobs
    // overload does not compile.
    return std::visit(
        Overloaded{
            [&](const R::InstallTemurinViaBrew& r) -> std::vector<Job> {
                return {brewCask(r.cask, temurinPrompt)};
            },
            [&](const R::InstallWarpViaBrew& r) -> std::vector<Job> {
                // Warp's cask is installed with an empty prompt.
                return {brewCask(r.cask, {})};
            },
            [&](const R::InstallHomebrewThenTemurin& r) -> std::vector<Job> {
                // Homebrew is installed first; the Temurin cask runs only if that job ends with 0.
                return {homebrew,
                        secondPhase(phases, r.temurinCask, temurinPrompt,
                                    QStringLiteral("Homebrew installed. Now installing Temurin "
                                                   "via Homebrew…"))};
            },
            [&](const R::InstallHomebrewThenWarp& r) -> std::vector<Job> {
                return {homebrew, secondPhase(phases, r.warpCask, {},
                                              QStringLiteral("Homebrew installed. Now installing "
                                                             "Warp via Homebrew…"))};
            },
            [&](const R::InstallHomebrew&) -> std::vector<Job> { return {homebrew}; },
            [&](const auto& java) { return javaJobs(java, phases); },
        },
        remediation.value());
}

namespace {

// With install set, it runs miseInstallJava; otherwise miseUseGlobalJava. The announcement is
// logged either way.
Job miseJob(const std::shared_ptr<Phases>& phases, QString announcement, bool install,
            QString version) {
    return phase(phases, [=](Phases& p, const Context& context) {
        p.line(context, announcement);
        return Phases::follow(context, [&](const StreamSink& sink, WorkerTask& task) {
            if (install)
                p.workers->miseInstallJava(version, sink, task);
            else
                p.workers->miseUseGlobalJava(version, sink, task);
        });
    });
}

Job sdkmanJob(const std::shared_ptr<Phases>& phases, QStringList words) {
    // For example, {"default", "java", "17.0.1-tem"} is announced as "Running: sdk default java
    // 17.0.1-tem".
    const QString announcement = QStringLiteral("Running: sdk ") + words.join(u' ');
    return phase(phases, [=](Phases& p, const Context& context) {
        return p.sdkman(context, words, announcement);
    });
}

Job pkgJob(const std::shared_ptr<Phases>& phases, qint64 major) {
    return phase(phases,
                 [=](Phases& p, const Context& context) { return p.pkgPhase(context, major); });
}

std::vector<Job> javaJobs(const R::InstallViaSDKMAN& r, const Phased& phases) {
    // The trailing "y" is passed as a fourth word after the candidate.
    return {sdkmanJob(phases, {QStringLiteral("install"), QStringLiteral("java"), r.candidate,
                               QStringLiteral("y")})};
}

std::vector<Job> javaJobs(const R::SetJavaHomeViaSDKMAN& r, const Phased& phases) {
    return {sdkmanJob(phases, {QStringLiteral("default"), QStringLiteral("java"), r.candidate})};
}

std::vector<Job> javaJobs(const R::InstallViaMise& r, const Phased& phases) {
    // The mise job is followed by the mise ~/.zshrc offer, which runs only if the mise job ended
    // with 0.
    return {miseJob(phases,
                    QStringLiteral("Running: mise install java@") + r.version +
                        QStringLiteral(" && mise use -g java@") + r.version,
                    true, r.version),
            zshrcJob(phases, ZshrcSource::mise)};
}

std::vector<Job> javaJobs(const R::SetJavaHomeViaMise& r, const Phased& phases) {
    return {
        miseJob(phases, QStringLiteral("Running: mise use -g java@") + r.version, false, r.version),
        zshrcJob(phases, ZshrcSource::mise)};
}

std::vector<Job> javaJobs(const R::InstallViaPKG& r, const Phased& phases) {
    return {pkgJob(phases, r.version)};
}

std::vector<Job> javaJobs(const R::InstallViaPKGThenJEnv& r, const Phased& phases) {
    // The number is copied so the registering lambda holds only the major version, not r.
    const qint64 major = r.version;
    // The order is: package, then jEnv registration, then the jEnv ~/.zshrc offer; each step runs
    // only after the one before it ends with 0.
    return {pkgJob(phases, major),
            phase(phases,
                  [major](Phases& p, const Context& context) {
                      return p.registerInstalled(context, major);
                  }),
            zshrcJob(phases, ZshrcSource::jenv)};
}

std::vector<Job> javaJobs(const R::SetJavaHomeViaJenv& r, const Phased& phases) {
    // The path and major are copied out of r, so the job holds its own values.
    const QString path = r.jdkPath;
    const qint64 major = r.majorVersion;
    return {
        phase(phases, [=](Phases& p,
                          const Context& context) { return p.jenvRegister(context, path, major); }),
        zshrcJob(phases, ZshrcSource::jenv)};
}

} // namespace

} // namespace tovr
