#include "support/RecordedTelemetry.h"
#include "support/ScopedProductConfig.h"
#include "support/TestDemoMac.h"
#include "support/TestScreenContext.h"
#include "support/ui/WidgetDriver.h"
#include "ui/views/AccessibilityEvents.h"

#include "demo/DemoMac.h"
#include "model/BasicSetupStage.h"
#include "products/cli/CliProductConfig.h"
#include "ui/ToolLocationsState.h"
#include "workflow/views/SetupWorkflowView.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

#include <atomic>
#include <new>

using namespace tovr;
using namespace tovr::test;
using Kind = SetupFlowModel::Step::Kind;

namespace {

// A disk with little room left, so the readiness check warns.
class NearlyFullDisk final : public VolumeCapacityReading {
public:
    std::optional<qint64> availableVolumeCapacity(const QString&) const override {
        return qint64(512) * 1024 * 1024;
    }
};

class WorkflowScreen : public ::testing::Test {
protected:
    WorkflowScreen()
        : demo_(testDemoOptions(
              std::chrono::milliseconds(100))) /* an install runs long enough to cancel */,
          screens_(demo_.services(), demo_.environment()) {
        screens_.navigation->setPath({Screen::setupWorkflow()});
    }
    std::unique_ptr<SetupWorkflowView>
    open(std::shared_ptr<const VolumeCapacityReading> volumes = nullptr) {
        auto view = std::make_unique<SetupWorkflowView>(screens_.context, std::move(volumes));
        view->resize(720, 700);
        view->show();
        view->startTask();
        EXPECT_TRUE(
            spinUntil([&] { return view->model()->step().kind == Kind::diagnosisSummary; }));
        return view;
    }
    int openSheets(QWidget* view) {
        return int(view->findChildren<QDialog*>("setup-action-sheet").size());
    }

    ScopedProductConfig product_{cliProduct()};
    RecordedTelemetry telemetry_;
    DemoMac demo_;
    TestScreenContext screens_;
};

} // namespace

TEST_F(WorkflowScreen, ReadinessStopReturnsHomeAndADoubleClickAnswersOneWarning) {
    const LongDoubleClickInterval slowMachine;
    auto view = open(std::make_shared<NearlyFullDisk>());
    // The second press of a double click on "Continue" lands on the warning's button.
    clickButton(view.get(), "diagnosis-continue");
    ASSERT_TRUE(spinUntil([&] { return view->model()->step().kind == Kind::readinessWarning; }));
    auto* stop = findVisible<QPushButton>(view.get(), "readiness-stop");
    ASSERT_NE(stop, nullptr);
    ASSERT_TRUE(isGuardedAgainstSecondClick(stop));
    QTest::mouseClick(stop, Qt::LeftButton); // at once: the guard swallows it
    settle();
    EXPECT_EQ(screens_.navigation->path(), QList<Screen>{Screen::setupWorkflow()});

    clickButton(view.get(), "readiness-stop");
    EXPECT_TRUE(screens_.navigation->path().isEmpty());
    const auto actions = telemetry_.withName("disk_warning_action");
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.first().value("action").toString(), "stop");
}

TEST_F(WorkflowScreen, TheSheetOpensOncePerPendingInstallAndItsEndReachesTheModel) {
    auto view = open();
    clickButton(view.get(), "diagnosis-continue");
    ASSERT_TRUE(spinUntil([&] { return view->model()->step().kind == Kind::stage; }));
    const QString stage = view->model()->step().domainID;
    ASSERT_TRUE(spinUntil([&] { return findVisible(view.get(), "stage-skip"); }));
    settle(); // the page has put its first focus
    auto* skip = findVisible(view.get(), "stage-skip");
    skip->setFocus();
    ASSERT_TRUE(view->model()->requestInstall({{},
                                               "Install",
                                               {SetupRemediation::installCommandLineTools()},
                                               false,
                                               *fromRaw<StageID>(stage)}));
    EXPECT_TRUE(spinUntil([&] { return openSheets(view.get()) == 1; }));
    Q_EMIT view->model()->changed(); // any other change opens nothing more
    settle();
    EXPECT_EQ(openSheets(view.get()), 1);

    auto* sheet = view->findChild<QDialog*>("setup-action-sheet");
    clickButton(sheet, "setup-action-cancel");
    EXPECT_TRUE(spinUntil([&] { return openSheets(view.get()) == 0; }));
    EXPECT_FALSE(view->model()->pendingInstall().has_value());
    EXPECT_EQ(view->model()->step(), SetupFlowModel::Step::stage(stage)); // canceled: stays
    // Wherever it was left (a screen reader presses without moving it), the focus goes back
    // to the page's main control.
    EXPECT_TRUE(spinUntil([&] {
        return view->focusWidget() == findVisible(view.get(), "stage-fix-" + stage);
    })) << "the focus is on "
        << view->focusWidget()->objectName().toStdString();

    // The same install again opens a fresh sheet.
    ASSERT_TRUE(view->model()->requestInstall({{},
                                               "Install",
                                               {SetupRemediation::installCommandLineTools()},
                                               false,
                                               *fromRaw<StageID>(stage)}));
    EXPECT_TRUE(spinUntil([&] { return openSheets(view.get()) == 1; }));
}

TEST_F(WorkflowScreen, TheWindowIsTitledFromTheFirstStep) {
    SetupWorkflowView view(screens_.context);
    view.show();
    view.startTask();
    ASSERT_EQ(view.model()->step().kind, Kind::loading);
    EXPECT_EQ(view.windowTitle(), cliProduct().displayName);
}

// A check that fails shows why and "Try again" in place of the spinner; the button checks
// again.
TEST_F(WorkflowScreen, ACheckThatFailsOffersToTryAgain) {
    struct FailsOnce final : SetupProber {
        std::shared_ptr<const SetupProber> real;
        mutable std::atomic<int> calls{0};
        SetupProbeBundle probe(const ShellRunner& shell,
                               const std::shared_ptr<FileSystemOperating>& fs) const override {
            if (calls++ == 0)
                throw std::bad_alloc();
            return real->probe(shell, fs);
        }
    };
    ProductConfig config = cliProduct();
    auto prober = std::make_shared<FailsOnce>();
    prober->real = config.prober;
    config.prober = prober;
    ScopedProductConfig failing{config};
    std::optional<AccessibilityEvents> heard(std::in_place);
    SetupWorkflowView view(screens_.context);
    view.show();
    view.startTask();
    ASSERT_TRUE(spinUntil([&] { return findVisible<QPushButton>(&view, "setup-check-again"); }));
    EXPECT_EQ(findVisible<QProgressBar>(&view, "setup-loading"), nullptr);
    // Told why, not only the button the focus falls to.
    QStringList told;
    EXPECT_TRUE(spinUntil([&] {
        told += heard->take();
        return told.contains("said “There wasn't enough memory to finish.”");
    })) << told.join('\n').toStdString();
    // Qt tells a focus for a control as it loses it (cleared, disabled, hidden with its page):
    // no screen reader hears it, or a page change would be heard on the control that goes.
    auto* spinner = view.findChild<QProgressBar*>("setup-loading");
    ASSERT_TRUE(spinner && !spinner->hasFocus());
    heard->take();
    QAccessibleEvent stale(spinner, QAccessible::Focus);
    AccessibilityEvents::witness(&stale); // as the platform's bridge would be handed it
    EXPECT_EQ(heard->take(), QStringList{});
    // With no announcement to send (before Qt 6.8), the sentence is a notification the
    // platform's bridge is told has come into view, which a screen reader speaks.
    heard.reset();
    auto* failed = findVisible<QLabel>(&view, "setup-check-failed");
    AccessibilityEvents::announce(failed, failed->text());
    auto* notice = view.findChild<QWidget*>("accessibility-notice");
    if (QT_VERSION < QT_VERSION_CHECK(6, 8, 0)) {
        ASSERT_NE(notice, nullptr);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(notice);
        EXPECT_EQ(face->role(), QAccessible::Notification);
        EXPECT_EQ(face->text(QAccessible::Name), "There wasn't enough memory to finish.");
    }
}

// A blocked stage's page says what blocks it in the names of the user's own files, and says
// it again once the window learns where the login shell keeps them.
TEST_F(WorkflowScreen, ABlockedStagePageFollowsItsDetail) {
    struct Blocked final : SpineProvider {
        // Long enough that the page's Continue lies below the fold.
        static QString tail() { return QString(" Read on.").repeated(300); }
        std::optional<QList<WorkflowStep>> spine(const std::optional<QString>&,
                                                 const SystemProfile&,
                                                 const SetupProbeBundle&) const override {
            const SetupDiagnosis stuck{"Stuck", "Your ~/.zshrc stops the install." + tail(),
                                       SetupDiagnosisClassification::blocked};
            return QList<WorkflowStep>{
                {std::make_shared<BasicSetupStage>(StageID::claudeCli, stuck),
                 DomainPlacement::primary}};
        }
        QList<SetupRemediation> remediations(const QString&, const SystemProfile&,
                                             const SetupProbeBundle&) const override {
            return {};
        }
    };
    ProductConfig config = cliProduct();
    config.spineProvider = std::make_shared<Blocked>();
    ScopedProductConfig blocked{config};
    ToolLocationsState windowKnows;
    screens_.context.locations = &windowKnows;
    auto view = open();
    view->model()->setStep(SetupFlowModel::Step::stage("claude-cli"));
    const auto showing = [&](const QString& words) {
        int labels = 0;
        for (auto* label : view->findChildren<QLabel*>())
            labels += label->isVisible() && label->text() == words ? 1 : 0;
        return labels;
    };
    const QString before = "Your ~/.zshrc stops the install." + Blocked::tail();
    const QString after = "Your ~/zsh/.zshrc stops the install." + Blocked::tail();
    EXPECT_TRUE(spinUntil([&] { return showing(before) > 0; }));
    // The first focus is scrolled into view.
    EXPECT_TRUE(spinUntil(
        [&] {
            QWidget* focus = view->focusWidget();
            return focus && focus->objectName() == "stage-blocked-continue" &&
                   !focus->visibleRegion().isEmpty();
        },
        3000));
    const QString home = demo_.services().fs->homeDirectory();
    windowKnows.set(ToolLocations{{{"ZDOTDIR", home + "/zsh"}}});
    EXPECT_TRUE(spinUntil([&] { return showing(before) == 0 && showing(after) > 0; }, 5000))
        << showing(before) << " still name ~/.zshrc";
}
