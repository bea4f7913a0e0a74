#pragma once

#include "services/RemediationWorkers.h"
#include "support/HeldCall.h"

#include <functional>

namespace tovr::test {

// Remediation workers a test scripts: each call is recorded and answered by its name
// ("installHomebrew", "installCask", ...), its arguments after it.
class ScriptedRemediationWorkers final : public RemediationWorkers, public ScriptedCalls {
public:
    // Returned by missingMiseActivation once the call has been recorded.
    QStringList mise;
    QStringList jenv;
    // Runs on the worker thread for installedJDKs().
    std::function<FoundJDKs(WorkerTask&)> probe = [](WorkerTask&) { return FoundJDKs{}; };
    ToolLocationsSource locations = ToolLocationsSource::fixed({}); // set before the run starts

    void installCask(const QString& brewPath, const QString& cask, const QString& prompt,
                     const Sink& sink, WorkerTask& task) const override {
        answer({QStringLiteral("installCask"), brewPath, cask, prompt}, sink, task);
    }
    void installHomebrew(const Sink& sink, WorkerTask& task) const override {
        answer({QStringLiteral("installHomebrew")}, sink, task);
    }
    void runSDKMAN(const QStringList& words, const Sink& sink, WorkerTask& task) const override {
        answer(QStringList{QStringLiteral("runSDKMAN")} + words, sink, task);
    }
    void miseInstallJava(const QString& version, const Sink& sink,
                         WorkerTask& task) const override {
        answer({QStringLiteral("miseInstallJava"), version}, sink, task);
    }
    void miseUseGlobalJava(const QString& version, const Sink& sink,
                           WorkerTask& task) const override {
        answer({QStringLiteral("miseUseGlobalJava"), version}, sink, task);
    }
    void jenvSetGlobal(const QString& jdkPath, qint64 major, const Sink& sink,
                       WorkerTask& task) const override {
        // Majors travel as decimal text, e.g. 21 becomes "21".
        answer({QStringLiteral("jenvSetGlobal"), jdkPath, QString::number(major)}, sink, task);
    }
    void installPKG(qint64 major, const QString& prompt, const Sink& sink,
                    WorkerTask& task) const override {
        answer({QStringLiteral("installPKG"), QString::number(major), prompt}, sink, task);
    }
    QStringList missingMiseActivation() const override {
        // Recorded without arguments, so a test can count how often the check ran.
        record({QStringLiteral("missingMiseActivation")});
        return mise;
    }
    QStringList missingJEnvInit() const override {
        record({QStringLiteral("missingJEnvInit")});
        return jenv;
    }
    FoundJDKs installedJDKs(WorkerTask& task) const override {
        record({QStringLiteral("installedJDKs")});
        return probe(task);
    }
    ToolLocationsSource toolLocations() const override { return locations; }
};

} // namespace tovr::test
