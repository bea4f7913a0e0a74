// A remediation whose runner floods the log: how long the sheet takes to show every line,
// against a bare text view taking the same lines in one piece. The run's lines cross threads
// one queued call each, so this is where a chatty installer would make the window stutter.
// Then what a log of 100,000 lines costs: heap per line, closing, and what stays after.
#include "ui/UiFigure.h"

#include "Figures.h"
#include "LogCost.h"

#include "diagnosis/RemediationSheetModel.h"
#include "diagnosis/StreamingRemediationModel.h"
#include "diagnosis/views/RemediationProgressDialog.h"
#include "platform/LiveFileSystem.h"
#include "ui/views/LiveLogView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>

#include <cstdio>
#include <functional>
#include <vector>

namespace tovr::bench {

namespace {

// The line count for the timed rounds; the cost measurement passes its own 100,000 to
// FloodingWorkers instead.
constexpr int kLines = 20000;

// Lines differ only in their number, so the sheet and the bare view are given the same text for
// the same index.
QString lineAt(int i) {
    return QStringLiteral("==> Downloading https://formulae.brew.sh/api/cask/%1.json").arg(i);
}

// Homebrew's install prints every line at once and succeeds.
class FloodingWorkers final : public RemediationWorkers {
public:
    // The default of kLines serves the timed rounds; measureCost builds one with 100,000.
    explicit FloodingWorkers(int lines = kLines) : lines_(lines) {}
    // Sends every line through the sink in one uninterrupted loop, then a completion with status
    // 0; the task argument is never looked at, so the loop always runs to its end.
    void installHomebrew(const Sink& sink, WorkerTask&) const override {
        for (int i = 0; i < lines_; ++i)
            sink(StreamEvent::output(lineAt(i)));
        sink(StreamEvent::completed(0));
    }
    // Every other worker returns at once without sending any event, and the queries below answer
    // empty.
    void installCask(const QString&, const QString&, const QString&, const Sink&,
                     WorkerTask&) const override {}
    void runSDKMAN(const QStringList&, const Sink&, WorkerTask&) const override {}
    void miseInstallJava(const QString&, const Sink&, WorkerTask&) const override {}
    void miseUseGlobalJava(const QString&, const Sink&, WorkerTask&) const override {}
    void jenvSetGlobal(const QString&, qint64, const Sink&, WorkerTask&) const override {}
    void installPKG(qint64, const QString&, const Sink&, WorkerTask&) const override {}
    QStringList missingMiseActivation() const override { return {}; }
    QStringList missingJEnvInit() const override { return {}; }
    ToolLocationsSource toolLocations() const override { return ToolLocationsSource::fixed({}); }
    FoundJDKs installedJDKs(WorkerTask&) const override { return {}; }

private:
    int lines_;
};

// Times one sheet from present until its streaming model reports the run ended, pumping events in
// 1 ms slices so the queued line deliveries reach the GUI thread; after 60 s it stops waiting, so
// a run that never ends reads as about 60 s.
double secondsForSheet() {
    QWidget window;
    window.resize(760, 720);
    window.show();
    ScreenContext context{AppServices{ToolLocationsSource::fixed({})}};
    context.services.fs = std::make_shared<LiveFileSystem>();
    QElapsedTimer timer;
    timer.start();
    auto* dialog = RemediationProgressDialog::present(
        &window, context,
        std::make_unique<RemediationSheetModel>(context, Remediation::installHomebrew(),
                                                std::make_shared<FloodingWorkers>()),
        [](const RemediationOutcome&) {});
    auto* model = dialog->streamingModel();
    while (!model->hasRunEnded() && timer.elapsed() < 60'000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    // One more full pass once the run has ended, so events posted alongside the last lines are
    // handled before the clock is read.
    QApplication::processEvents();
    // nsecsElapsed keeps sub-millisecond resolution in the seconds returned.
    return timer.nsecsElapsed() / 1e9;
}

// The baseline: the same text joined and handed to a QPlainTextEdit in a single append, with
// building the string counted inside the time, then one event pass.
double secondsForBareView() {
    QPlainTextEdit view;
    view.resize(600, 400);
    view.show();
    QElapsedTimer timer;
    timer.start();
    QStringList lines;
    for (int i = 0; i < kLines + 1; ++i)
        lines << lineAt(i);
    view.appendPlainText(lines.join(u'\n'));
    QApplication::processEvents();
    return timer.nsecsElapsed() / 1e9;
}

// Gives printLogCost a 100,000-line run as three steps, present the sheet, test whether it is
// done, and close it; printLogCost decides when each runs.
void measureCost() {
    constexpr int lines = 100000;
    QWidget window;
    window.resize(760, 720);
    window.show();
    // A QPointer reads as null once the dialog object is destroyed, which the close step checks.
    QPointer<RemediationProgressDialog> dialog;
    printLogCost(
        {"remediation", lines, lineAt,
         [&] {
             ScreenContext context{AppServices{ToolLocationsSource::fixed({})}};
             context.services.fs = std::make_shared<LiveFileSystem>();
             dialog = RemediationProgressDialog::present(
                 &window, context,
                 std::make_unique<RemediationSheetModel>(context, Remediation::installHomebrew(),
                                                         std::make_shared<FloodingWorkers>(lines)),
                 [](const RemediationOutcome&) {});
         },
         [&] {
             auto* log = dialog->findChild<LiveLogView*>(QStringLiteral("remediation-log"));
             const auto* model = dialog->streamingModel();
             // Done only when the log view has caught up with the model, since the run can end
             // while lines already sent are still on their way to the view.
             return model->hasRunEnded() && log->lines().size() == model->lines().size();
         },
         [&] {
             // deleteLater leaves the deletion to a later event pass instead of destroying the
             // sheet here.
             dialog->streamingModel()->finishSuccess();
             if (dialog)
                 dialog->deleteLater();
         }});
}

void run() {
    // Nine rounds alternating sheet and bare view; the figure's bound of 3 applies to
    // rounds.ratio, built from the two series.
    const auto rounds = alternate(9, secondsForSheet, secondsForBareView);
    std::printf("remediation log, %d lines:\n", kLines);
    printRounds("the sheet until its run has ended", rounds.ours, "s", 3);
    printRounds("a bare text view taking the same lines in one piece", rounds.base, "s", 3);
    printFigure("remediation_log_ratio", rounds.ratio, "<= 3");
    measureCost();
}

} // namespace

// Registers run during static initialisation; maybe_unused because nothing reads the flag.
[[maybe_unused]] static bool registered = registerUiFigure({60, "remediation_log_ratio", run});

} // namespace tovr::bench
