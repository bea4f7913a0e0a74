/*
 * Runs a request's setup fixes one after another through a Run, gathers their streamed output into
 * a log, and turns the run's end into an outcome to show and report. start() builds one job per
 * fix and wires the Run's handlers. Output batches pass through take and handle into lines_ and
 * shownLines_; beforeFix may skip a fix whose prerequisite failed; fixEnded sends usage events and
 * keeps the first failure's reason; runEnded stores the end and emits changed. cancel() and
 * continueOn() both lead to report(), which emits finished at most once.
 */
#include "workflow/SetupActionProgressModel.h"

#include "model/ProductConfig.h"
#include "model/SetupFixKind.h"
#include "platform/ClipboardWriting.h"
#include "platform/ReleaseOnWorker.h"
#include "platform/URLOpening.h"
#include "platform/WorkerTask.h"
#include "services/SetupRemediationRunner.h"
#include "telemetry/TelemetryText.h"
#include "telemetry/UsageEventCatalogue.h"

#include <QUrl>

#include <algorithm>

#include <utility>

namespace tovr {

namespace {

// The usage event a fix sends once it succeeded, if its kind has one.
void sendSuccessEvent(const SetupRemediation& fix) {
    // An empty name means the fix's kind sends no success event.
    const QString name = QString::fromLatin1(SetupFixKind::of(fix.kind()).successEvent);
    if (name.isEmpty())
        return;
    // A path repair reports its directory, with the home path redacted; every other fix reports
    // its analytics key.
    if (const auto* repair = fix.as<SetupRemediation::RepairPath>())
        sendUsageEvent({name, {{QStringLiteral("directory"), redactHomePath(repair->directory)}}});
    else
        sendUsageEvent({name, {{QStringLiteral("method"), fix.analyticsKey()}}});
}

// Why a fix failed, in its own words: its last sentence that refuses or reports an error,
// else its last line.
QString reasonIn(const QStringList& fixLines) {
    // Scans from the last line back. For "Error: no access" then "Done", it returns "Error: no
    // access". For "Working" then "Done", no line refuses, so it returns "Done". Blank or empty
    // input gives an empty string.
    static const QStringList refusals = {QStringLiteral("Couldn't "), QStringLiteral("Could not "),
                                         QStringLiteral("Can't "),    QStringLiteral("Cannot "),
                                         QStringLiteral("Left "),     QStringLiteral("Error: "),
                                         QStringLiteral("error: ")};
    QString last;
    for (auto line = fixLines.crbegin(); line != fixLines.crend(); ++line) {
        const QString trimmed = line->trimmed();
        if (trimmed.isEmpty())
            continue;
        if (std::any_of(refusals.cbegin(), refusals.cend(),
                        [&](const QString& word) { return trimmed.startsWith(word); }))
            return trimmed;
        if (last.isEmpty())
            last = trimmed;
    }
    return last;
}

// A fix that ended without a code counts as -1.
qint32 codeOf(std::optional<qint32> exitCode) {
    return exitCode.value_or(-1);
}

} // namespace

SetupActionProgressModel::SetupActionProgressModel(Request request, FixStarter starter,
                                                   std::shared_ptr<ClipboardWriting> clipboard,
                                                   std::shared_ptr<URLOpening> urlOpener,
                                                   QObject* parent)
    : QObject(parent), request_(std::move(request)), starter_(std::move(starter)),
      clipboard_(std::move(clipboard)), urlOpener_(std::move(urlOpener)) {}

SetupActionProgressModel::~SetupActionProgressModel() {
    // Stops the fix being run before the log goes.
    run_.reset();
    releaseOnWorker(std::move(lines_));
    releaseOnWorker(std::move(shownLines_));
}

SetupActionProgressModel::FixStarter
SetupActionProgressModel::starterFor(SetupRemediationRunner runner) {
    // The lambda holds its own moved copy of the runner, so the starter does not depend on the
    // argument's lifetime.
    return [runner = std::move(runner)](const SetupRemediation& fix, const QString& reason,
                                        const StreamSink& sink,
                                        WorkerTask& task) { runner.run(fix, reason, sink, task); };
}

void SetupActionProgressModel::start() {
    // Runs at most once: started_ is set on the first call whatever follows, and nothing starts
    // unless isRunning() holds.
    if (std::exchange(started_, true) || !isRunning())
        return;
    const ProductConfig config = ProductConfig::current();
    // A fix's reason comes from the policy's per-ID map. It falls back to the policy's general
    // reason, and then to the product's display name.
    const QString defaultReason =
        config.spinePolicy.privilegedActionReason.value_or(config.displayName);
    std::vector<Run::Job> jobs;
    for (const SetupRemediation& fix : request_.remediations)
        jobs.push_back(
            job(fix, config.spinePolicy.privilegedReasons.value(fix.id(), defaultReason)));
    // The handlers capture this, so the Run must end before the model does; the destructor resets
    // run_ first.
    Run::Handlers handlers;
    handlers.items = [this](std::vector<StreamEvent>& events) { take(events); };
    handlers.delivered = [this] { announceLines(); };
    handlers.beforeJob = [this](qsizetype index) { return beforeFix(index); };
    handlers.afterJob = [this](qsizetype index, const JobEnd& end) { fixEnded(index, end); };
    handlers.ended = [this](const Run::End& end) { runEnded(end); };
    run_ = std::make_unique<Run>(std::move(jobs),
                                 request_.continuesPastFailure ? Run::OnFailure::goOn
                                                               : Run::OnFailure::stop,
                                 std::move(handlers));
    run_->start();
}

// One fix, run by the starter on the job's worker.
SetupActionProgressModel::Run::Job SetupActionProgressModel::job(const SetupRemediation& fix,
                                                                 const QString& reason) const {
    // Captures copies of the starter, fix and reason, because the job runs later. The sink it gets
    // sends each event back through context.send.
    return [starter = starter_, fix, reason](const Run::Context& context) {
        return context.follow(
            [&](const StreamSink& sink, WorkerTask& task) { starter(fix, reason, sink, task); },
            [&context](StreamEvent event) { context.send(std::move(event)); });
    };
}

bool SetupActionProgressModel::beforeFix(qsizetype index) {
    const SetupRemediation& fix = request_.remediations.at(index);
    const auto needs = SetupFixKind::of(fix.kind()).dependsOn;
    // A fix whose prerequisite kind already failed is skipped. It gets one log line, announced at
    // once, and false keeps the run from starting it.
    if (needs && failedIDs_.contains(SetupRemediation::ofKind(*needs).id())) {
        QStringList skip{QStringLiteral("Skipping ") + fix.title() +
                         QStringLiteral(" — it needs a step that didn't finish.")};
        flushLines(skip);
        announceLines();
        return false;
    }
    trackSetupRemediationApplied(fix);
    // Marks where this fix's lines begin in lines_, so a failure's reason is looked for only in
    // its own output.
    fixLinesFrom_ = lines_.size();
    return true;
}

void SetupActionProgressModel::take(std::vector<StreamEvent>& events) {
    QStringList pending;
    // Output lines collect in pending and go to the filter together; a browser event flushes them
    // first, so the log keeps its order.
    for (const StreamEvent& event : events)
        handle(event, pending);
    flushLines(pending);
}

void SetupActionProgressModel::handle(const StreamEvent& event, QStringList& pending) {
    if (const auto* output = event.as<StreamEvent::Output>()) {
        pending.append(output->text);
    } else if (const auto* open = event.as<StreamEvent::OpenBrowser>()) {
        flushLines(pending);
        if (open->code) {
            // The code is on the clipboard before the line that says so is shown.
            if (clipboard_)
                clipboard_->setText(*open->code);
            pending.append(QStringLiteral("Opened your browser. Your one-time code is ") +
                           *open->code +
                           QStringLiteral(" (copied to the clipboard) — paste it and authorize."));
        } else {
            pending.append(
                QStringLiteral("Opened your browser — follow the GitHub sign-in there."));
        }
        flushLines(pending);
        // Only a strictly parsed, absolute URL is opened; anything else leaves just the log line.
        const QUrl url(open->url, QUrl::StrictMode);
        if (url.isValid() && !url.isRelative() && urlOpener_)
            urlOpener_->open(url);
    }
}

void SetupActionProgressModel::flushLines(QStringList& pending) {
    if (pending.isEmpty())
        return;
    // lines_ keeps every line for the failure reason and report; shownLines_ keeps only what
    // filter_ passes, and only those lead to linesAdded.
    const QStringList shown = filter_.feed(pending);
    lines_.append(pending);
    pending.clear();
    if (shown.isEmpty())
        return;
    shownLines_.append(shown);
    linesToAnnounce_ = true;
}

void SetupActionProgressModel::announceLines() {
    // The flag is cleared as it is read, so one batch of shown lines emits linesAdded once,
    // whether from delivered or from a skip.
    if (std::exchange(linesToAnnounce_, false))
        Q_EMIT linesAdded();
}

void SetupActionProgressModel::fixEnded(qsizetype index, const JobEnd& end) {
    const SetupRemediation& fix = request_.remediations.at(index);
    switch (end.kind) {
    case JobEnd::Kind::canceled:
        break; // the runner gave up (a refused password): no failure, nothing more runs
    case JobEnd::Kind::failed:
        sendUsageEvent(
            setupRemediationFailedEvent(fix, codeOf(end.exitCode), QStringLiteral("nonzero_exit")));
        failedIDs_.insert(fix.id());
        // Only the first failure's reason is kept, even when the run goes on past it.
        if (failureReason_.isEmpty())
            failureReason_ = reasonIn(lines_.mid(fixLinesFrom_));
        break;
    case JobEnd::Kind::succeeded:
        trackSetupRemediationCompleted(fix, 0);
        sendSuccessEvent(fix);
        break;
    }
}

void SetupActionProgressModel::runEnded(const Run::End& end) {
    // The first end wins: once cancel() has set end_, the run's own end is ignored.
    if (end_)
        return;
    end_ = end;
    Q_EMIT changed();
}

QString SetupActionProgressModel::outcomeText() const {
    if (!end_)
        return {};
    switch (end_->kind) {
    case JobEnd::Kind::succeeded:
        // Success leaves the switch and reads as "Done" below.
        break;
    case JobEnd::Kind::failed: {
        // With the reason the log shows: the sentence a screen reader speaks is the one seen.
        QString text = QStringLiteral("“") + request_.remediations.at(end_->failedJob).title() +
                       QStringLiteral("” didn't finish (exit code ") +
                       QString::number(codeOf(end_->exitCode)) + QStringLiteral(").");
        if (!failureReason_.isEmpty())
            text += u' ' + failureReason_ +
                    (failureReason_.back().isPunct() ? QString() : QStringLiteral("."));
        return text;
    }
    case JobEnd::Kind::canceled:
        return QStringLiteral("Canceled before every step finished.");
    }
    return QStringLiteral("Done — every step finished.");
}

QString SetupActionProgressModel::failureReport() const {
    if (!end_ || end_->kind != JobEnd::Kind::failed)
        return {};
    // The writers' own sentences for a change they made.
    static const QStringList changedWords = {
        QStringLiteral("Configured "), QStringLiteral("Created "), QStringLiteral("Added "),
        QStringLiteral("Installed "), QStringLiteral("Updated ")};
    QStringList changed;
    // Searches the whole log, not just the failed fix's lines, for lines beginning with a change
    // word; they are trimmed only once matched.
    for (const QString& line : lines_)
        if (std::any_of(changedWords.cbegin(), changedWords.cend(),
                        [&](const QString& word) { return line.startsWith(word); }))
            changed << line.trimmed();
    QString report = outcomeText();
    if (!changed.isEmpty())
        report +=
            QStringLiteral(" Already done before it stopped: ") + changed.join(QLatin1Char(' '));
    return report;
}

void SetupActionProgressModel::cancel() {
    if (!isRunning())
        return;
    // The fix may still deliver a completion, a failure or its end: the run has left it, so
    // none of that is counted, sent or followed by another fix.
    end_ = Run::End{JobEnd::Kind::canceled, -1, std::nullopt};
    if (run_)
        run_->cancel();
    Q_EMIT changed();
    // Cancel reports at once, while a run that ends by itself waits for continueOn().
    report(SetupActionOutcome::canceled);
}

void SetupActionProgressModel::continueOn() {
    if (isRunning())
        return;
    switch (end_->kind) {
    case JobEnd::Kind::canceled:
        report(SetupActionOutcome::canceled);
        break;
    case JobEnd::Kind::failed:
        report(SetupActionOutcome::failure);
        break;
    case JobEnd::Kind::succeeded:
        report(SetupActionOutcome::success);
        break;
    }
}

void SetupActionProgressModel::report(SetupActionOutcome outcome) {
    // finished is emitted once, so a cancel followed by continueOn() reports only the cancel.
    if (reported_)
        return;
    reported_ = true;
    Q_EMIT finished(outcome);
}

} // namespace tovr
