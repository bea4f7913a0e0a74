#pragma once

#include "platform/CancellableProcess.h"
#include "platform/LiveHTTPFetcher.h"
#include "platform/LiveProcessRunner.h"
#include "platform/StreamEvent.h"
#include "platform/WorkerTask.h"
#include "platform/WorkerThreads.h"
#include "services/ZshrcPreflight.h"
#include "support/FakeProcessRunner.h"
#include "support/ForwardingFileSystem.h"
#include "support/SandboxFileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace tovr::test {

// Runs the named programs (the Mac-only ones) through a scripted runner and everything
// else, such as a fake `brew` script, for real.
class RoutingProcessRunner final : public ProcessRunning {
public:
    RoutingProcessRunner(QStringList faked, std::shared_ptr<FakeProcessRunner> fake)
        : faked_(std::move(faked)), fake_(std::move(fake)) {}

    ProcessResult run(const QString& executable, const QStringList& arguments,
                      const std::optional<ProcessEnvironment>& environment) override {
        return pick(executable).run(executable, arguments, environment);
    }
    EventStream<ProcessStreamEvent>
    stream(const QString& executable, const QStringList& arguments,
           const std::optional<ProcessEnvironment>& environment,
           std::shared_ptr<LiveProcessCancellation> cancellation) override {
        return pick(executable).stream(executable, arguments, environment, std::move(cancellation));
    }

private:
    ProcessRunning& pick(const QString& executable) {
        return faked_.contains(executable) ? static_cast<ProcessRunning&>(*fake_) : live_;
    }
    QStringList faked_;
    std::shared_ptr<FakeProcessRunner> fake_;
    LiveProcessRunner live_;
};

// Live HTTP whose downloads land in a sandbox's /tmp, so that code moving them through the
// sandboxed file system finds them where it looks.
class SandboxedHTTPFetcher final : public HTTPFetching {
public:
    explicit SandboxedHTTPFetcher(std::shared_ptr<SandboxFileSystem> sandbox)
        : sandbox_(std::move(sandbox)) {}

    std::pair<QByteArray, HTTPResponse>
    data(const HTTPRequest& request, std::shared_ptr<HTTPCancellation> cancellation) override {
        return live_.data(request, std::move(cancellation));
    }
    std::pair<QString, HTTPResponse>
    download(const HTTPRequest& request, DownloadProgress progress,
             std::shared_ptr<HTTPCancellation> cancellation) override {
        auto [hostFile, response] = live_.download(request, progress, std::move(cancellation));
        const QString macPath = QStringLiteral("/tmp/") + QFileInfo(hostFile).fileName();
        if (!QFile::copy(hostFile, sandbox_->hostPath(macPath)))
            throw URLError(URLError::Code::cannotWriteToFile);
        QFile::remove(hostFile);
        return {macPath, response};
    }
    ByteSample sampleBytes(const HTTPRequest& request, qint64 limit,
                           double timeoutSeconds) override {
        return live_.sampleBytes(request, limit, timeoutSeconds);
    }

private:
    std::shared_ptr<SandboxFileSystem> sandbox_;
    LiveHTTPFetcher live_;
};

// The sandbox, counting the removals of each path and failing the operations a test names.
class RecordingFileSystem final : public ForwardingFileSystem {
public:
    explicit RecordingFileSystem(std::shared_ptr<SandboxFileSystem> inner)
        : ForwardingFileSystem(std::move(inner)) {}

    // Paths containing `fragment` fail to get a mode: attributes set, or a write at a mode.
    void failSetAttributes(QString fragment) { failAttributes_ = std::move(fragment); }
    int removals(const QString& fragment) const {
        std::lock_guard guard(lock_);
        int n = 0;
        for (const auto& p : removed_)
            n += p.contains(fragment) ? 1 : 0;
        return n;
    }

    void removeItem(const QString& p) override {
        {
            std::lock_guard guard(lock_);
            removed_ << p;
        }
        inner_->removeItem(p);
    }
    void setAttributes(const FileAttributes& a, const QString& p) override {
        refuseMode(p);
        inner_->setAttributes(a, p);
    }
    void writeDataWithMode(const QByteArray& data, const QString& p, int mode) override {
        refuseMode(p);
        inner_->writeDataWithMode(data, p, mode);
    }

private:
    void refuseMode(const QString& p) const {
        if (!failAttributes_.isEmpty() && p.contains(failAttributes_))
            throw SystemError(1, QStringLiteral("Operation not permitted: ") + p);
    }

    mutable std::mutex lock_;
    QStringList removed_;
    QString failAttributes_;
};

// Tests over a sandboxed Mac seen through a file system that records its removals.
class SandboxedMacTest : public ::testing::Test {
protected:
    std::shared_ptr<SandboxFileSystem> sandbox = std::make_shared<SandboxFileSystem>();
    std::shared_ptr<RecordingFileSystem> fs = std::make_shared<RecordingFileSystem>(sandbox);
};

// Every event `method` of `service` hands its sink, run on this thread with a task of its
// own: `collect(tools, &ToolInstaller::installWithMise, language)`.
template <class Event = StreamEvent, class Service, class Method, class... Args>
QList<Event> collect(const Service& service, Method method, const Args&... args) {
    QList<Event> events;
    WorkerTask task;
    (service.*method)(
        args..., [&events](const Event& event) { events << event; }, task);
    return events;
}

// Waits until every worker and reader thread has ended; false after `limit`.
[[nodiscard]] inline bool
waitForIdleThreads(std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (WorkerThreads::shared().liveCount() > 0) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The `qlm-priv-` folders left in a sandbox's temporary folder.
inline QStringList privilegedFolders(const SandboxFileSystem& fs) {
    return fs.contentsOfDirectory(QStringLiteral("/tmp")).filter(QStringLiteral("qlm-priv-"));
}

// What zsh, started as a new terminal, finds for the completion audit: whether the start-up
// files ran compinit and what compaudit names; nothing framed where `answers` is off.
struct CompletionAuditFindings {
    bool compinitRuns = false;
    QStringList insecure;
    bool answers = true;
};

// Answers each completion audit as zsh does, framed by the nonce it was given, after a line a
// start-up file prints; `findings` is asked at each audit (none: nothing to find).
inline void answerCompletionAudit(FakeProcessRunner& fake,
                                  std::function<CompletionAuditFindings()> findings = {}) {
    fake.answerBy([findings](const QString&, const QStringList& arguments)
                      -> std::optional<FakeProcessRunner::Answer> {
        if (arguments.value(2) != ZshrcPreflight::completionAuditScript())
            return std::nullopt;
        const CompletionAuditFindings found = findings ? findings() : CompletionAuditFindings{};
        const QChar nul(0);
        const QString nonce = arguments.value(4);
        FakeProcessRunner::Answer answer;
        answer.result.stdout_ = QStringLiteral("Agent pid 6237\n");
        if (!found.answers)
            return answer;
        answer.result.stdout_ +=
            nul + nonce + nul + QStringLiteral("compinit=") + (found.compinitRuns ? u'1' : u'0') +
            nul + QStringLiteral("status=") + (found.insecure.isEmpty() ? u'0' : u'1') + nul;
        for (const QString& name : found.insecure)
            answer.result.stdout_ += QStringLiteral("dir=") + name + nul;
        answer.result.stdout_ += nonce + nul;
        return answer;
    });
}

inline QStringList outputsOf(const QList<StreamEvent>& events) {
    QStringList lines;
    for (const auto& e : events)
        if (auto* o = e.as<StreamEvent::Output>())
            lines << o->text;
    return lines;
}

} // namespace tovr::test

namespace tovr {

// Readable failures.
inline void PrintTo(const StreamEvent& event, std::ostream* os) {
    if (auto* o = event.as<StreamEvent::Output>())
        *os << "output(" << o->text.toStdString() << ")";
    else if (auto* c = event.as<StreamEvent::Completed>())
        *os << "completed(" << c->exitCode << ")";
    else if (auto* b = event.as<StreamEvent::OpenBrowser>())
        *os << "openBrowser(" << b->url.toStdString() << ", " << b->code.value_or("-").toStdString()
            << ")";
    else
        *os << "canceled";
}

} // namespace tovr
