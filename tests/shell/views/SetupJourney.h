#pragma once

#include "support/FakeDesktop.h"
#include "support/ScopedProductConfig.h"
#include "support/TestDemoMac.h"
#include "support/ui/AccessibilityCheck.h"
#include "support/ui/Screenshots.h"
#include "support/ui/WidgetDriver.h"

#include "demo/DemoMac.h"
#include "products/cli/CliProductConfig.h"
#include "shell/views/TOVRRootView.h"
#include "ui/views/AccessibilityEvents.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/LiveLogView.h"
#include "ui/views/Typography.h"
#include "workflow/views/SetupWorkflowView.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

namespace tovr::test {

// The setup workflow walked in one window over the demo Mac, as a person would: every
// action a press of a named button.
class SetupJourney {
public:
    using Kind = SetupFlowModel::Step::Kind;

    explicit SetupJourney(std::chrono::milliseconds lineDelay = std::chrono::milliseconds(0))
        : demo_(testDemoOptions(lineDelay)) {}

    // The window, consent given, on the welcome screen.
    void openWindow(const QString& name) {
        name_ = name;
        ScreenContext base{demo_.services()};
        base.userDefaults = demo_.userDefaults();
        base.environment = demo_.environment();
        base.urlOpener = urlOpener;
        base.fileRevealer = fileRevealer;
        base.clipboard = std::make_shared<FakeClipboard>();
        base.folderPicker = std::make_shared<FakeFolderPicker>();
        window_ = std::make_unique<TOVRRootView>(base);
        window_->resize(720, 720);
        window_->show();
        // Whatever room the screen has, the window fits it, from 720×700 where it can.
        const QRect room = window_->screen()->availableGeometry();
        const QSize frame = window_->frameGeometry().size() - window_->size();
        EXPECT_TRUE(room.contains(window_->frameGeometry()));
        EXPECT_EQ(window_->minimumSize(), QSize(720, 700).boundedTo(room.size() - frame));
        EXPECT_TRUE(spinUntil([&] {
            return window_->isActiveWindow() && findVisible(window_.get(), "consent-continue");
        }));
        EXPECT_TRUE(focusComesTo(window_.get(), "consent-continue")) << focused();
        EXPECT_TRUE(waitOutClickGuard(findVisible(window_.get(), "consent-continue")));
        beforePress({"consent-continue"});
        QTest::keyClick(window_.get(), Qt::Key_Return); // consent
        EXPECT_TRUE(
            spinUntil([&] { return findVisible(window_.get(), "welcome-diagnose-button"); }));
        checkChangeHeard("welcome", false);
    }

    // Welcome's button, then the diagnosis summary.
    void startSetup() {
        press("welcome-diagnose-button");
        ASSERT_TRUE(spinUntil([&] {
            workflow_ = findVisible<SetupWorkflowView>(window_.get(), QString());
            return workflow_ != nullptr;
        }));
        ASSERT_TRUE(restsOn(Kind::diagnosisSummary));
        summaryTitleSize = titleSize();
        shoot("summary");
    }

    SetupFlowModel& model() const { return *workflow_->model(); }
    QWidget* window() const { return window_.get(); }
    DemoMac& demo() { return demo_; }

    // Waits until the workflow rests on a step the user answers, and says whether it is
    // `kind`. Stages are listed as they are seen.
    bool restsOn(Kind kind) {
        const bool rested = spinUntil([&] {
            if (!workflow_)
                return true; // the workflow was left
            const Kind now = model().step().kind;
            return now != Kind::loading && now != Kind::verifying && !model().isRefreshing() &&
                   !model().pendingInstall();
        });
        settle();
        if (!workflow_)
            return false;
        checkPageHeard();
        const auto& step = model().step();
        if (step.kind == Kind::stage && (stages.isEmpty() || stages.last() != step.domainID))
            stages << step.domainID;
        return rested && step.kind == kind;
    }
    QString stage() const { return model().step().domainID; }
    // Back on the welcome screen, the workflow left.
    bool isHome() {
        return spinUntil([&] { return findVisible(window_.get(), "welcome-diagnose-button"); }) &&
               static_cast<TOVRRootView*>(window_.get())->navigation().path().isEmpty();
    }
    // The stage it rests on; empty when it rests on another step.
    QString restedStage() { return restsOn(Kind::stage) ? stage() : QString(); }
    // On a stage other than `left`, the one just walked: the walk ends at a stage that stays.
    bool restsOnStageAfter(const QString& left) {
        const QString now = restedStage();
        EXPECT_TRUE(now.isEmpty() || now != left) << "still on stage " << left.toStdString();
        return !now.isEmpty() && now != left;
    }

    void press(const QString& name) {
        beforePress({name});
        clickButton(window_.get(), name);
    }
    // Two quick presses where the button is: the second lands on whatever is there by then.
    void doubleClick(const QString& name) {
        QPushButton* button = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            button = findVisible<QPushButton>(window_.get(), name);
            return button && !isGuardedAgainstSecondClick(button);
        })) << name.toStdString();
        const QPoint at = button->mapTo(window_.get(), button->rect().center());
        beforePress({name});
        QTest::mouseClick(button, Qt::LeftButton);
        QWidget* under = window_->childAt(at);
        QTest::mouseClick(under ? under : window_.get(), Qt::LeftButton, {},
                          under ? under->mapFrom(window_.get(), at) : at);
        settle();
    }

    // A stage's button that starts an install (none: Return, the page's default), then the
    // sheet to its end: Continue, or Cancel while it runs.
    void install(const QString& button, bool cancel = false) {
        if (button.isEmpty()) {
            window_->activateWindow();
            ASSERT_TRUE(spinUntil([&] { return window_->isActiveWindow(); }));
            QPushButton* fix = nullptr;
            ASSERT_TRUE(spinUntil([&] { return (fix = findDefaultButton(window_.get())); }));
            EXPECT_TRUE(waitOutClickGuard(fix));
            beforePress({fix->objectName()});
            QTest::keyClick(window_.get(), Qt::Key_Return);
        } else {
            press(button);
        }
        QWidget* sheet = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            return (sheet = window_->findChild<QDialog*>("setup-action-sheet")) != nullptr;
        }));
        const QString end = cancel ? "setup-action-cancel" : "setup-action-continue";
        ASSERT_TRUE(spinUntil([&] {
            auto* b = findVisible<QPushButton>(sheet, end);
            return b && b->isEnabled();
        })) << end.toStdString();
        if (!cancel) {
            // The run's end moves the focus once, onto Continue, not through what it hides.
            auto* done = findVisible<QPushButton>(sheet, end);
            EXPECT_TRUE(spinUntil([&] { return done->hasFocus(); }));
            const QStringList moves = AccessibilityEvents::focuses(heard.take());
            EXPECT_TRUE(!moves.isEmpty() && moves.last().startsWith("focus " + end) &&
                        moves.filter("setup-action-log").isEmpty())
                << moves.join(" / ").toStdString();
        }
        if (!cancel && sheets_++ == 0) {
            // The log shows new lines a frame later.
            EXPECT_TRUE(spinUntil([&] {
                auto* log = sheet->findChild<LiveLogView*>("setup-action-log");
                return log && !log->toPlainText().isEmpty();
            }));
            saveScreenshot(sheet, name_ + "-install-sheet");
            heard.take(); // the keyboard check's Tabs
        }
        // What follows is the sheet's end, not the press that opened it.
        heard.take();
        pressed_ = {pressed_.value(0), "setup-action"};
        // As a window manager does: the sheet has the keys, and the window behind comes to the
        // front as the sheet goes, before anything queued behind the click has run.
        sheet->activateWindow();
        EXPECT_TRUE(spinUntil([&] { return sheet->isActiveWindow(); }));
        QTest::mouseClick(findVisible<QPushButton>(sheet, end), Qt::LeftButton);
        window_->activateWindow();
        settle();
    }
    // The stage's button for one fix.
    void installFix(const QString& fixID, bool cancel = false) {
        install("stage-fix-" + fixID, cancel);
    }
    // Skip by keys once the page's own focus is in place; the next page announces one focus.
    void skip() {
        QWidget* skip = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            skip = findVisible(window_.get(), "stage-skip");
            return skip && !skip->parentWidget()->property(kFocusPendingProperty).toBool();
        }));
        // and its first focus given, which the event loop may still hold a moment
        QWidget* shown = workflow_->findChild<QStackedWidget*>()->currentWidget();
        (void)spinUntil([&] { return shown->isAncestorOf(window_->focusWidget()); }, 50);
        // Its words start where the page's text does, not inside an edge of their own.
        const QImage drawn = skip->grab().toImage();
        int first = drawn.width();
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < first; ++x)
                if (drawn.pixel(x, y) != drawn.pixel(0, 0))
                    first = x;
        EXPECT_LT(first, 3);
        skip->setFocus();
        beforePress({"stage-skip"});
        // Watched, not held: a control of the next page may be made where the gone one was.
        const QPointer<QWidget> pressed = skip;
        press("stage-skip");
        ASSERT_TRUE(spinUntil([&] {
            return window_->focusWidget() && window_->focusWidget() != pressed;
        })) << model().step().domainID.toStdString()
            << " " << focused();
        // Heard inside the page, named by its title.
        QString page;
        for (QWidget* up = window_->focusWidget()->parentWidget(); up && page.isEmpty();
             up = up->parentWidget())
            page = up->accessibleName();
        EXPECT_TRUE(!page.isEmpty() && window_->windowTitle().startsWith(page)) << focused();
    }
    void type(const QString& field, const QString& text) {
        QLineEdit* edit = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            return (edit = findVisible<QLineEdit>(window_.get(), field));
        })) << field.toStdString();
        QTest::keyClicks(edit, text);
    }
    // Return, once the page's default button is `name` and takes presses.
    void pressReturn(const QString& name) {
        window_->activateWindow();
        QPushButton* button = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            button = findDefaultButton(window_.get());
            return window_->isActiveWindow() && button && button->objectName() == name;
        })) << name.toStdString();
        EXPECT_TRUE(waitOutClickGuard(button));
        beforePress({});
        QTest::keyClick(window_.get(), Qt::Key_Return);
    }
    // The size of the page's title, which every page shows alike.
    qreal titleSize() const {
        const QString heading = shownHeading(window_.get());
        for (QLabel* label : window_->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == heading)
                return label->font().pointSizeF();
        return 0;
    }

    // What has the focus, for a failure's message.
    std::string focused() const {
        QWidget* focus = window_->focusWidget();
        return "the focus is on " + (focus ? focus->objectName().toStdString() : "nothing");
    }

    void shoot(const QString& screen) {
        settle();
        saveScreenshot(window_.get(), name_ + "-" + screen);
        heard.take(); // the keyboard check's Tabs
    }

    // What a screen reader is told, from before the window opens: all of it, and since the
    // last take.
    QStringList told;
    AccessibilityEvents heard{[this](const QString& line) { told << line; }};
    QStringList stages;
    qreal summaryTitleSize = 0;
    std::shared_ptr<FakeURLOpener> urlOpener = std::make_shared<FakeURLOpener>();
    std::shared_ptr<FakeFileRevealer> fileRevealer = std::make_shared<FakeFileRevealer>();

private:
    // What a screen reader hears from here on comes of pressing `pressed`.
    void beforePress(const QStringList& pressed) {
        window_->activateWindow(); // as a person's window is, once its sheets are gone
        EXPECT_TRUE(spinUntil([&] { return window_->isActiveWindow(); }));
        // Reached by keys, as a person who presses it by keys has it.
        if (QWidget* control = pressed.isEmpty() ? nullptr : findVisible(window_.get(), pressed[0]))
            control->setFocus(Qt::TabFocusReason);
        heard.take();
        pressed_ = pressed;
    }
    // A new page is heard as the page, then one focus in it; the same page, at most one focus.
    void checkPageHeard() {
        const QString step = model().step().domainID + QString::number(int(model().step().kind));
        QWidget* page = workflow_->findChild<QStackedWidget*>()->currentWidget();
        checkChangeHeard(step, std::exchange(restedOn_, page) == page);
    }
    void checkChangeHeard(const QString& step, bool samePage) {
        window_->activateWindow(); // as the window system does once a sheet has gone
        QStringList lines;
        const auto focused = [&] {
            lines += heard.take();
            const qsizetype page = lines.lastIndexOf(
                QRegularExpression("page .*", QRegularExpression::DotMatchesEverythingOption));
            return page >= 0 && !AccessibilityEvents::focuses(lines.mid(page)).isEmpty();
        };
        (void)spinUntil(focused, samePage ? 300 : 3000);
        (void)spinUntil([] { return false; }, 100); // a focus that would follow
        lines += heard.take();
        // The same page told again is heard as a page change: only with lines it did not have.
        const QStringList toldPages = lines.filter(QRegularExpression("^page "));
        const bool retold = samePage && !toldPages.isEmpty() && toldPages.last() != lastPageTold_;
        if (!toldPages.isEmpty())
            lastPageTold_ = toldPages.last();
        for (const QString& finding : pageChangeFindings(
                 lines, pressed_,
                 samePage && !retold ? std::nullopt : std::optional(shownHeading(window_.get()))))
            ADD_FAILURE() << step.toStdString() << ": " << finding.toStdString();
    }

    QPointer<QWidget> restedOn_; // the page
    QString lastPageTold_;
    QStringList pressed_;
    ScopedProductConfig product_{cliProduct()};
    DemoMac demo_;
    QString name_;
    std::unique_ptr<TOVRRootView> window_;
    QPointer<SetupWorkflowView> workflow_;
    int sheets_ = 0;
};

} // namespace tovr::test
