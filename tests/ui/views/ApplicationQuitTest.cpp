#include "diagnosis/ScriptedRemediationWorkers.h"
#include "support/FakeDesktop.h"
#include "support/FakeExecutables.h"
#include "support/QtPrinting.h"
#include "support/ScopedProductConfig.h"
#include "support/ScriptedFixStarter.h"
#include "support/TestScreenContext.h"
#include "support/ui/Screenshots.h"
#include "support/ui/WidgetDriver.h"

#include "diagnosis/StreamingRemediationModel.h"
#include "diagnosis/views/RemediationProgressDialog.h"
#include "model/Remediation.h"
#include "platform/LiveFileRevealer.h"
#include "products/cli/CliProductConfig.h"
#include "telemetry/TelemetryConfiguration.h"
#include "ui/views/ApplicationMenu.h"
#include "ui/views/ApplicationQuit.h"
#include "ui/views/LabelSelection.h"
#include "ui/views/LiveDesktopServices.h"
#include "ui/views/LiveLogView.h"
#include "ui/views/PaletteStyle.h"
#include "ui/views/Typography.h"
#include "workflow/views/SetupActionProgressDialog.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

namespace {

// The platform's quit (Cmd-Q, the session's end) or the Quit of the application's menu.
enum class QuitBy { platform, menu };
void PrintTo(QuitBy by, std::ostream* os) {
    *os << (by == QuitBy::platform ? "platform" : "menu");
}

class ApplicationQuitBy : public ::testing::TestWithParam<QuitBy> {};

} // namespace

// A quit cancels every running run through its model, as the sheet's Cancel does, and ends
// the event loop: no sheet, running or finished, refuses the close that comes with it.
TEST_P(ApplicationQuitBy, CancelsTheRunsAndNoSheetRefusesIt) {
    using Event = StreamEvent;
    TestScreenContext screen(AppServices{ToolLocationsSource::fixed({})});
    QWidget installing, installed, remediating;
    for (QWidget* window : {&installing, &installed, &remediating}) {
        window->resize(720, 700);
        window->show();
    }
    ApplicationQuit quit;
    new ApplicationMenu(&installing, [&quit] { quit.quit(); });
    const auto brew = SetupRemediation::installHomebrew();
    ScriptedFixStarter fixes;
    fixes.script(brew.id(), {{Event::output("==> Downloading and installing Homebrew...")}, false});
    ScriptedFixStarter finishedFixes;
    QList<SetupActionOutcome> outcomes;
    const auto record = [&](SetupActionOutcome outcome, const QString&) {
        outcomes.append(outcome);
    };
    QPointer<SetupActionProgressDialog> running = SetupActionProgressDialog::present(
        &installing, screen.context, {"Install Homebrew", {brew}, false}, fixes.starter(), record);
    QPointer<SetupActionProgressDialog> finished = SetupActionProgressDialog::present(
        &installed, screen.context, {"Install Homebrew", {brew}, false}, finishedFixes.starter(),
        record);
    auto workers = std::make_shared<ScriptedRemediationWorkers>();
    workers->script("installHomebrew", {{StreamEvent::output("==> Checking")}, false});
    QPointer<RemediationProgressDialog> remediation = RemediationProgressDialog::present(
        &remediating, screen.context,
        std::make_unique<RemediationSheetModel>(screen.context, Remediation::installHomebrew(),
                                                workers),
        [](const RemediationOutcome&) {});
    ASSERT_TRUE(spinUntil([&] {
        return !fixes.callNames().isEmpty() && !finished->model()->isRunning() &&
               !workers->openCalls().isEmpty();
    }));
    ASSERT_TRUE(running->model()->isRunning());

    // The remediation sheet goes with its window before its canceled run returns.
    bool remediationCanceled = false;
    StreamingRemediationModel* streaming = remediation->streamingModel();
    QObject::connect(streaming, &StreamingRemediationModel::changed, [&] {
        remediationCanceled = remediationCanceled || streaming->statusText() == "Canceling…";
    });

    QTimer refused;
    refused.setSingleShot(true);
    QObject::connect(&refused, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    refused.start(10000);
    // The menu's Quit by its keys, pressed in the running sheet: no sheet keeps them from it.
    running->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return running->isActiveWindow(); }));
    if (GetParam() == QuitBy::menu)
        QTimer::singleShot(0, [&] { QTest::keyClick(running, Qt::Key_Q, Qt::ControlModifier); });
    else
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    refused.stop();

    EXPECT_EQ(outcomes, QList<SetupActionOutcome>{SetupActionOutcome::canceled});
    EXPECT_TRUE(spinUntil([&] { return fixes.canceledNames() == QStringList{brew.id()}; }));
    EXPECT_TRUE(remediationCanceled);
    EXPECT_TRUE(spinUntil([&] { return running.isNull() && remediation.isNull(); }));
    // The platform closes the windows as it quits; otherwise they go once exec() returns.
    for (QWidget* window : {&installing, &installed, &remediating})
        EXPECT_EQ(window->isVisible(), GetParam() == QuitBy::menu);
    EXPECT_TRUE(spinUntil(noWorkerRunning));
}

INSTANTIATE_TEST_SUITE_P(PlatformAndMenu, ApplicationQuitBy,
                         ::testing::Values(QuitBy::platform, QuitBy::menu),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// The menus' keys and actions on a window: Edit reaches the focused field, the log and a label's
// selection; Window closes and minimises; About says which version runs; Quit is the quit given.
TEST(ApplicationMenu, ItsKeysAndActionsReachTheWindowAndWhatHasTheFocus) {
    using Command = ApplicationMenu::Command;
    ScopedProductConfig product(cliProduct());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    field->setAccessibleName("Command");
    auto* label = makePlainLabel("Homebrew is installed.", TextStyle::body, &window);
    auto* button = new QPushButton("Continue", &window);
    const auto logClipboard = std::make_shared<FakeClipboard>();
    auto* log = new LiveLogView("Output", logClipboard, &window);
    const QStringList lines{"==> Downloading", "==> Pouring"};
    log->setSource(&window, [&lines]() -> const QStringList& { return lines; });
    for (QWidget* widget : std::initializer_list<QWidget*>{field, label, button, log})
        layout->addWidget(widget);
    int quits = 0;
    auto* menu = new ApplicationMenu(&window, [&quits] { ++quits; });
    window.resize(720, 700);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return window.isActiveWindow() && log->lines() == lines; }));
    const auto trigger = [&](Command command) { menu->action(command)->trigger(); };

    field->setFocus();
    QGuiApplication::clipboard()->setText("brew doctor");
    trigger(Command::paste);
    EXPECT_EQ(field->text(), "brew doctor");
    trigger(Command::selectAll);
    trigger(Command::cut);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "brew doctor");

    // The log keeps Ctrl+C and Ctrl+A for its own lines, by key and from the menu alike.
    log->setFocus();
    QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
    log->clearSelection();
    trigger(Command::selectAll);
    trigger(Command::copy);
    EXPECT_EQ(logClipboard->texts, QStringList(2, lines.join('\n')));
    log->hide(); // logs are in sheets, never behind the panel

    // A label takes no focus: Copy takes its selection wherever the focus is, to the window's
    // clipboard (the demo's changes nothing). With F7 Tab stops on it and keys select.
    const auto pageClipboard = std::make_shared<FakeClipboard>();
    copyLabelsTo(&window, pageClipboard);
    button->setFocus();
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(label, &enter); // a pointer makes it selectable
    label->setSelection(0, 8);
    QTest::keyClick(button, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(button, Qt::Key_F7);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), label);
    // Its focus ring goes around its words, not over them.
    const auto ringIn = [ring = focusRingColor(label->palette()).rgb()](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == ring;
        return count;
    };
    EXPECT_EQ(ringIn(label->grab().toImage()), 0);
    EXPECT_GT(ringIn(window.grab(label->geometry().adjusted(-3, -3, 3, 3)).toImage()), 0);
    QTest::keyClick(label, Qt::Key_Home);
    QTest::keyClick(label, Qt::Key_End, Qt::ShiftModifier);
    // A screen reader reads what keys selected.
    QAccessibleTextInterface* heard = QAccessible::queryAccessibleInterface(label)->textInterface();
    ASSERT_TRUE(heard);
    int start = -1, end = -1;
    heard->selection(0, &start, &end);
    EXPECT_EQ(heard->text(start, end), "Homebrew is installed.");
    trigger(Command::copy);
    EXPECT_EQ(pageClipboard->texts, (QStringList{"Homebrew", "Homebrew is installed."}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "brew doctor") << "as the field's Cut left it";
    QTest::keyClick(label, Qt::Key_F7);
    EXPECT_NE(QApplication::focusWidget(), label);
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);

    trigger(Command::about);
    QWidget* about = menu->aboutPanel();
    ASSERT_TRUE(about && spinUntil([&] { return about->isVisible(); }));
    QStringList said;
    for (auto* text : about->findChildren<QLabel*>())
        said << text->text();
    EXPECT_EQ(said, (QStringList{cliProduct().displayName,
                                 "Version " + TelemetryConfiguration::bundleAppVersion()}));
    saveScreenshot(about, "about-panel");
    ASSERT_TRUE(clickButton(about, "about-ok"));
    ASSERT_TRUE(spinUntil([&] { return !menu->aboutPanel(); }));
    window.activateWindow();
    ASSERT_TRUE(spinUntil([&] { return window.isActiveWindow(); }));

    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(spinUntil([&] { return window.isMinimized(); }));
    window.showNormal();
    window.activateWindow();
    ASSERT_TRUE(spinUntil([&] { return window.isActiveWindow(); }));
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(spinUntil([&] { return !window.isVisible(); }));
}

// The folder panel is the Mac's own on a Mac, else Qt's, which shows its message above the
// folders, and the Finder is asked to select what it reveals, without waiting for it.
TEST(LiveDesktopServices, TheFolderPanelShowsItsMessageAndTheFinderSelectsWhatItReveals) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("Documents/AI-Simple-Project"));
    QWidget window;
    window.resize(720, 700);
    window.show();
    LiveFolderPicker picker(&window, LiveFolderPicker::Panel::drawn);
    std::optional<std::optional<QString>> answer;
    picker.pickFolder("Choose a folder to work in", home.filePath("Documents"),
                      [&](std::optional<QString> folder) { answer = folder; });
    auto* panel = window.findChild<QFileDialog*>();
    ASSERT_TRUE(panel && spinUntil([&] { return panel->isVisible(); }));
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(findVisible<QLabel>(panel, "folder-panel-message")->text(),
              "Choose a folder to work in");
    QPushButton* choose = nullptr;
    for (auto* candidate : panel->findChildren<QPushButton*>())
        if (candidate->text() == "Choose")
            choose = candidate;
    ASSERT_NE(choose, nullptr);
    choose->click();
    EXPECT_EQ(answer, std::optional<std::optional<QString>>(home.filePath("Documents")));

    // A Mac's own panel there: what the person picks is granted without a privacy prompt.
#if defined(Q_OS_MACOS)
    EXPECT_EQ(LiveFolderPicker::panelOfThisSystem(), LiveFolderPicker::Panel::system);
#else
    EXPECT_EQ(LiveFolderPicker::panelOfThisSystem(), LiveFolderPicker::Panel::drawn);
#endif
    ASSERT_TRUE(spinUntil([&] { return !window.findChild<QFileDialog*>(); }));
    LiveFolderPicker(&window, LiveFolderPicker::Panel::system)
        .pickFolder("Choose a folder to work in", home.path(), [](std::optional<QString>) {});
    auto* system = window.findChild<QFileDialog*>();
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(system->testOption(QFileDialog::DontUseNativeDialog));
    system->reject();

    FakeExecutables programs;
    const QString finder = programs.write(
        "open", "printf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"");
    LiveFileRevealer(nullptr, finder)
        .reveal({home.filePath("Documents/AI-Simple-Project"), home.filePath("Documents")});
    QFile said(finder + ".args");
    ASSERT_TRUE(spinUntil([&] { return said.exists(); }));
    ASSERT_TRUE(said.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(said.readAll()), "-R\n" +
                                                     home.filePath("Documents/AI-Simple-Project") +
                                                     '\n' + home.filePath("Documents") + '\n');
}
