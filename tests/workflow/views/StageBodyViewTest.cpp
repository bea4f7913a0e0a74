#include "support/QtPrinting.h"
#include "support/SetupStageFixture.h"
#include "support/ui/WidgetDriver.h"

#include "model/stages/SharedStage.h"
#include "ui/views/Typography.h"
#include "workflow/views/StageBodyView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;
using Kind = FixtureMac::Kind;
using Pending = SetupFlowModel::PendingInstall;

namespace {

struct Body {
    Body(SetupStageFixture& f, const QString& domainID)
        : view(f.ctx.context, StageBodyModels(f.ctx.context), f.model.get(), &f.selections,
               *fromRaw<StageID>(domainID)) {
        f.show(domainID);
        view.resize(720, 600);
        view.show();
        view.activateWindow();
        QApplication::setActiveWindow(&view);
        // The stage's probes and the body's disk read are done and shown.
        EXPECT_TRUE(spinUntil(
            [&] { return view.hasReadDisk() && !f.model->isRefreshing() && noWorkerRunning(); }));
        settle();
    }
    StageBodyView view;
};

} // namespace

// Typing goes to the workflow's selections; a model change on the way neither clears the
// fields nor takes the focus from them.
TEST(StageBodyView, GitFieldsKeepTextAndFocusAcrossModelChanges) {
    SetupStageFixture f(Kind::newAppleSilicon);
    f.mac.fs()->createExecutable("/opt/homebrew/bin/brew"); // so GitHub can be signed in to
    f.selections.gitEmail = "ada@example.com";
    Body body(f, "git");
    auto* name = findVisible<QLineEdit>(&body.view, "git-name");
    auto* email = findVisible<QLineEdit>(&body.view, "git-email");
    ASSERT_TRUE(name && email);
    EXPECT_EQ(email->text(), "ada@example.com") << "a return shows what was typed before";
    EXPECT_EQ(email->cursorPosition(), 0) << "a filled field shows its start";
    EXPECT_FALSE(findVisible<QPushButton>(&body.view, "setup-git")->isEnabled());

    name->setFocus();
    QTest::keyClicks(name, "Ada");
    EXPECT_EQ(f.selections.gitName, "Ada");
    ASSERT_TRUE(f.model->requestInstall(
        {Pending::SectionButton{"other"}, "Other", {}, false, StageID::git}));
    f.model->finishStageAfterInstall(SetupActionOutcome::canceled);
    ASSERT_TRUE(spinUntil([&] { return !f.model->isRefreshing() && noWorkerRunning(); }));
    settle();
    QTest::keyClicks(name, " L");
    EXPECT_EQ(name->text(), "Ada L");
    EXPECT_EQ(QApplication::focusWidget(), name);

    clickButton(&body.view, "setup-git");
    ASSERT_TRUE(f.model->pendingInstall());
    EXPECT_EQ(f.model->pendingInstall()->source, Pending::Source{});
    // The button, the sheet it opens and the stage's headlines ask in the same words.
    const QString asked = findVisible<QPushButton>(&body.view, "setup-git")->text();
    EXPECT_EQ(f.model->pendingInstall()->title, asked);
    EXPECT_EQ(stageDiagnosis(StageID::git, {}, {}).headline, asked);
    EXPECT_EQ(SharedStage::of(StageID::git).screen->headline, asked);
    EXPECT_TRUE(f.model->pendingInstall()->remediations.contains(
        SetupRemediation::configureGit("Ada L", "ada@example.com")));

    // What the selections hold reaches the field unheard: not taken for typing.
    QSignalSpy typed(email, &QLineEdit::textChanged);
    f.selections.gitEmail = "ada@lovelace.example";
    Q_EMIT f.model->changed();
    settle();
    EXPECT_EQ(email->text(), "ada@lovelace.example");
    EXPECT_TRUE(typed.isEmpty());
}

TEST(StageBodyView, TickingALanguageReachesTheInstall) {
    SetupStageFixture f;
    Body body(f, "languages");
    auto* install = findVisible<QPushButton>(&body.view, "install-languages");
    ASSERT_NE(install, nullptr);
    EXPECT_FALSE(install->isEnabled());
    auto* rust = findVisible<QCheckBox>(&body.view, "lang-rust");
    ASSERT_NE(rust, nullptr);
    QTest::mouseClick(rust, Qt::LeftButton, {}, QPoint(8, rust->height() / 2));
    EXPECT_EQ(f.selections.selectedLanguages, QSet<TOVRLanguage>{TOVRLanguage::rust});
    EXPECT_TRUE(install->isEnabled());
    clickButton(&body.view, "install-languages");
    ASSERT_TRUE(f.model->pendingInstall());
    EXPECT_EQ(f.model->pendingInstall()->remediations,
              QList<SetupRemediation>{SetupRemediation::installRustup()});
    EXPECT_FALSE(install->isEnabled()) << "no second install while one is pending";

    // A focused box shows its ring, and no tinted fill like a selection's behind its words.
    auto* ruby = findVisible<QCheckBox>(&body.view, "lang-ruby");
    ASSERT_NE(ruby, nullptr);
    const QRect words = ruby->rect().adjusted(4, 4, -4, -4);
    const QImage plain = ruby->grab(words).toImage();
    body.view.setAttribute(Qt::WA_KeyboardFocusChange); // as after a Tab
    ruby->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return ruby->hasFocus(); }));
    EXPECT_EQ(ruby->grab(words).toImage(), plain);
}

// A plain stage: one button per fix with its caption, and "Skip" that leaves the stage.
TEST(StageBodyView, FixButtonsInstallTheirFixAndSkipLeaves) {
    SetupStageFixture f(Kind::newAppleSilicon);
    Body body(f, "clt");
    auto* fix = findVisible<QPushButton>(&body.view, "stage-fix-clt");
    ASSERT_NE(fix, nullptr);
    EXPECT_EQ(fix->text(), SetupRemediation::installCommandLineTools().title());
    clickButton(&body.view, "stage-fix-clt");
    ASSERT_TRUE(f.model->pendingInstall());
    EXPECT_EQ(f.model->pendingInstall()->source,
              Pending::Source{SetupRemediation::installCommandLineTools()});
    f.model->finishStageAfterInstall(SetupActionOutcome::canceled);
    ASSERT_TRUE(spinUntil([&] { return !f.model->isRefreshing() && noWorkerRunning(); }));
    settle();
    clickButton(&body.view, "stage-skip");
    EXPECT_NE(f.model->step(), SetupFlowModel::Step::stage("clt"));

    // "Skip" stands at its column's left edge: its ring is drawn clear of its first letter.
    QWidget page;
    auto* column = new QWidget(&page);
    column->setGeometry(24, 24, 200, 60);
    auto* skip = makeButton("Skip", ButtonRole::borderless, "stage-skip", column);
    skip->move(0, 10);
    page.show();
    skip->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return skip->hasFocus(); }));
    auto* ring = page.findChild<QWidget*>("focus-ring");
    ASSERT_TRUE(ring && ring->isVisible());
    const QRect around(ring->mapTo(&page, QPoint()), ring->size());
    EXPECT_TRUE(
        around.adjusted(2, 2, -2, -2).contains(QRect(skip->mapTo(&page, QPoint()), skip->size())));

    // A caption names the file the login shell reads, once the window has learnt which.
    const auto zdotdir = ToolLocationsSource::fixed(
        {{{"ZDOTDIR", "/Users/dev/zsh"}, {"CLAUDE_CONFIG_DIR", "/Users/dev/cl"}}});
    ToolLocationsState windowKnows;
    SetupStageFixture moved(Kind::newAppleSilicon, cliProduct(), zdotdir, &windowKnows);
    Body shell(moved, "shell-config");
    auto* caption = findVisible<QLabel>(&shell.view, "stage-fix-caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->text().contains("~/.zprofile")) << caption->text().toStdString();
    windowKnows.set(zdotdir.get());
    EXPECT_TRUE(spinUntil([&] { return caption->text().contains("~/zsh/.zprofile"); }))
        << caption->text().toStdString();
    // The skills page finds Claude Code's folder where the login shell says it is.
    moved.mac.fs()->createFolder("/Users/dev/cl");
    Body skills(moved, "skills");
    EXPECT_EQ(findVisible(&skills.view, "skills-no-agent"), nullptr);

    // A stage drawn as one grouped install: its button stands in the fixes' place.
    ProductConfig grouped = cliProduct();
    grouped.spinePolicy.specialStages.insert(
        StageID::clt, SpineRenderPolicy::SpecialStageKind::groupedInstall("Install all", "all-clt",
                                                                          "install-all"));
    SetupStageFixture g(Kind::newAppleSilicon, grouped);
    Body group(g, "clt");
    EXPECT_EQ(findVisible(&group.view, "stage-fix-clt"), nullptr);
    clickButton(&group.view, "install-all");
    ASSERT_TRUE(g.model->pendingInstall());
    EXPECT_EQ(g.model->pendingInstall()->source,
              Pending::Source{Pending::SectionButton{"all-clt"}});
}

// After an install the stage is checked again; its busy indicator shows for exactly as long.
TEST(StageBodyView, TheBusyIndicatorShowsWhileTheStageIsCheckedAgain) {
    SetupStageFixture f(Kind::newAppleSilicon);
    Body body(f, "clt");
    auto* busy = body.view.findChild<QWidget*>("stage-busy");
    ASSERT_NE(busy, nullptr);
    EXPECT_FALSE(busy->isVisibleTo(&body.view));
    ASSERT_TRUE(f.model->requestInstall(
        {{}, "Install", {SetupRemediation::installCommandLineTools()}, false, StageID::clt}));
    f.model->finishStageAfterInstall(SetupActionOutcome::success);
    ASSERT_TRUE(f.model->isRefreshing());
    EXPECT_TRUE(busy->isVisibleTo(&body.view));
    ASSERT_TRUE(spinUntil([&] { return !f.model->isRefreshing(); }));
    EXPECT_FALSE(busy->isVisibleTo(&body.view));
}
