#pragma once

#include "model/SetupRemediation.h"
#include "services/InstallOutputFilter.h"
#include "ui/JobRun.h"
#include "workflow/SetupActionOutcome.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tovr {

class ClipboardWriting;
class URLOpening;
struct SetupRemediationRunner;

// The install sheet's run: the approved fixes one after another, each a job of a JobRun,
// with their lines gathered into the log, the usage events of every fix, and one outcome for
// the sheet's owner. GUI thread only. A fix the run has left (after Cancel) is shut out:
// whatever it still delivers is dropped, so nothing more starts and nothing more is sent.
class SetupActionProgressModel : public QObject {
    Q_OBJECT

public:
    // Runs one fix with the password dialog's sentence to its end, handing the sink its
    // lines and its ending; cancelling the task stops it. Called on the fix's worker thread.
    using FixStarter = std::function<void(const SetupRemediation& fix, const QString& reason,
                                          const StreamSink& sink, WorkerTask& task)>;

    struct Request {
        QString title;
        QList<SetupRemediation> remediations; // run in order
        bool continuesPastFailure = false;
    };

    SetupActionProgressModel(Request request, FixStarter starter,
                             std::shared_ptr<ClipboardWriting> clipboard,
                             std::shared_ptr<URLOpening> urlOpener, QObject* parent = nullptr);
    ~SetupActionProgressModel() override;

    // The fixes of the live sheet: `runner.run`.
    static FixStarter starterFor(SetupRemediationRunner runner);

    const Request& request() const { return request_; }
    // Everything the fixes printed, in order; only ever appended to.
    const QStringList& lines() const { return lines_; }
    // `lines` through the install-output filter, kept up to date a batch at a time.
    const QStringList& shownLines() const { return shownLines_; }
    bool isRunning() const { return !end_; }
    // How the run ended, in a sentence, once it has: every fix done, the first that failed
    // with its exit code and why in its own words, or canceled.
    QString outcomeText() const;
    // After a failed run, for the page it returns to: how it ended, and what the fixes said
    // they had already changed; empty otherwise.
    QString failureReport() const;

    // Runs the list; a second call does nothing.
    void start();
    // "Cancel": stops the fix being run, starts nothing more and reports `canceled` at once.
    void cancel();
    // "Continue": reports how the run ended. Does nothing while it runs.
    void continueOn();

Q_SIGNALS:
    // Running → finished or canceled.
    void changed();
    // `shownLines` grew.
    void linesAdded();
    // The one outcome of the sheet; never emitted twice.
    void finished(SetupActionOutcome outcome);

private:
    using Run = JobRun<StreamEvent>;

    Run::Job job(const SetupRemediation& fix, const QString& reason) const;
    bool beforeFix(qsizetype index);
    void take(std::vector<StreamEvent>& events);
    void handle(const StreamEvent& event, QStringList& pending);
    // Moves `pending` into the log; announceLines() then signals what was added.
    void flushLines(QStringList& pending);
    void announceLines();
    void fixEnded(qsizetype index, const JobEnd& end);
    void runEnded(const Run::End& end);
    void report(SetupActionOutcome outcome);

    Request request_;
    FixStarter starter_;
    std::shared_ptr<ClipboardWriting> clipboard_;
    std::shared_ptr<URLOpening> urlOpener_;

    QStringList lines_;
    QStringList shownLines_;
    InstallOutputFilter::Incremental filter_;
    // How the run ended; set once, at Cancel or when the run says.
    std::optional<Run::End> end_;
    bool started_ = false;
    bool reported_ = false;
    bool linesToAnnounce_ = false;

    // The run's own state.
    std::unique_ptr<Run> run_;
    QSet<QString> failedIDs_;
    qsizetype fixLinesFrom_ = 0; // where the log of the fix being run starts
    QString failureReason_;      // the first failed fix's own sentence for why
};

} // namespace tovr
