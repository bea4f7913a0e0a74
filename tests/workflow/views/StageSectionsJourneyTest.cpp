#include "support/QtPrinting.h"
#include "support/RecordedTelemetry.h"
#include "support/ScopedProductConfig.h"
#include "support/TestDemoMac.h"
#include "support/TestScreenContext.h"
#include "support/ui/Screenshots.h"
#include "support/ui/WidgetDriver.h"

#include "demo/DemoMac.h"
#include "products/cli/CliProductConfig.h"
#include "services/SetupRemediationRunner.h"
#include "ui/views/AccessibilityEvents.h"
#include "ui/views/LiveLogView.h"
#include "workflow/views/SetupWorkflowView.h"
#include "workflow/views/StageBodyView.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;
using Kind = SetupFlowModel::Step::Kind;
using Step = SetupFlowModel::Step;

namespace {

// Presses the install sheet's "Continue" once its run is over.
bool finishSheet(QWidget* window) {
    QDialog* sheet = nullptr;
    const bool done = spinUntil([&] {
        sheet = window->findChild<QDialog*>("setup-action-sheet");
        auto* button = sheet ? findVisible<QPushButton>(sheet, "setup-action-continue") : nullptr;
        return button && button->isEnabled();
    });
    if (done)
        clickButton(sheet, "setup-action-continue");
    return done;
}

QPushButton* firstFixButton(QWidget* page) {
    for (auto* button : page->findChildren<QPushButton*>())
        if (button->isVisible() && button->objectName().startsWith("stage-fix-"))
            return button;
    return nullptr;
}

void tick(QWidget* page, const QString& name) {
    auto* box = findVisible<QCheckBox>(page, name);
    ASSERT_NE(box, nullptr) << name.toStdString();
    // After the new page's second-click guard, as a person would.
    EXPECT_TRUE(waitOutClickGuard(box));
    if (!box->isChecked())
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// A screen reader's tick: the box's own accessibility action, which sends no click.
void toggleThroughAccessibility(QWidget* page, const QString& name) {
    auto* box = findVisible<QCheckBox>(page, name);
    ASSERT_NE(box, nullptr) << name.toStdString();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(face && face->actionInterface());
    face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

} // namespace

// Boxes ticked and unticked through the accessibility tree are what each section installs:
// the apps, the languages, the skills and the MCP servers (whose key field then shows); before
// Homebrew, the Git page offers what can work without it.
TEST(StageSectionsJourney, ChoicesChangedThroughTheAccessibilityTreeAreWhatIsInstalled) {
    ScopedProductConfig product(cliProduct());
    RecordedTelemetry telemetry;
    const DemoMac demo(testDemoOptions(std::chrono::milliseconds(100)));
    // Installs `fix` on the demo Mac behind the window's back.
    const auto install = [&](const SetupRemediation& fix) {
        WorkerTask task;
        SetupRemediationRunner::live(demo.services())
            .run(
                fix, QString(), [](const StreamEvent&) {}, task);
    };
    install(SetupRemediation::installCommandLineTools()); // git, and no Homebrew yet
    TestScreenContext ctx(demo.services(), demo.environment());
    SetupWorkflowView window(ctx.context);
    window.resize(720, 720);
    window.show();
    window.startTask();
    SetupFlowModel* model = window.model();
    ASSERT_TRUE(spinUntil([&] { return model->step().kind == Kind::diagnosisSummary; }));

    // No agent yet: the MCP page says so, and takes no tick (so no key) until one is there.
    model->setStep(Step::stage("mcp"));
    ASSERT_TRUE(spinUntil(
        [&] { return window.currentPage() && findVisible(window.currentPage(), "mcp-no-agent"); }));
    EXPECT_FALSE(findVisible<QCheckBox>(window.currentPage(), "mcp-exa")->isEnabled());
    // What is sent to whom is read at the system's small size at least.
    for (QLabel* label : window.currentPage()->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty()) {
            EXPECT_GE(label->font().pointSizeF(), QApplication::font().pointSizeF() * 0.84)
                << label->text().toStdString();
        }
    }
    // Nothing here can act but Skip: the focus is on the way on, not on the link.
    window.activateWindow();
    EXPECT_TRUE(focusComesTo(&window, "stage-skip"));
    saveScreenshot(&window, "stage-mcp-no-agent");
    // The skills page alike: nothing ticked, nothing to add, and a sentence that says why.
    model->setStep(Step::stage("skills"));
    ASSERT_TRUE(spinUntil([&] {
        return window.currentPage() && findVisible(window.currentPage(), "skills-no-agent");
    }));
    EXPECT_FALSE(
        findVisible<QCheckBox>(window.currentPage(), "skill-avoid-ai-writing")->isEnabled());
    EXPECT_FALSE(
        findVisible<QCheckBox>(window.currentPage(), "skill-avoid-ai-writing")->isChecked());
    EXPECT_FALSE(findVisible<QPushButton>(window.currentPage(), "add-skills")->isEnabled());
    EXPECT_TRUE(focusComesTo(&window, "stage-skip"));
    saveScreenshot(&window, "stage-skills-no-agent");

    // No Homebrew, so no GitHub CLI: the Git page says so, points to Homebrew and saves the
    // name and email on their own, a sign-in that cannot come notwithstanding.
    model->setStep(Step::stage("git"));
    QLineEdit* gitName = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        return window.currentPage() &&
               (gitName = findVisible<QLineEdit>(window.currentPage(), "git-name"));
    }));
    EXPECT_NE(findVisible(window.currentPage(), "git-homebrew-missing"), nullptr);
    EXPECT_NE(findVisible(window.currentPage(), "git-install-homebrew-first"), nullptr);
    QTest::keyClicks(gitName, "Ada Lovelace");
    QTest::keyClicks(findVisible<QLineEdit>(window.currentPage(), "git-email"), "ada@example.com");
    auto* saveIdentity = findVisible<QPushButton>(window.currentPage(), "setup-git");
    ASSERT_TRUE(saveIdentity && saveIdentity->isEnabled());
    EXPECT_EQ(saveIdentity->text(), "Save your Git name and email");
    saveScreenshot(&window, "stage-git-no-homebrew");
    clickButton(window.currentPage(), "setup-git");
    ASSERT_TRUE(model->pendingInstall());
    EXPECT_EQ(
        model->pendingInstall()->remediations,
        QList<SetupRemediation>{SetupRemediation::configureGit("Ada Lovelace", "ada@example.com")});
    ASSERT_TRUE(spinUntil([&] {
        auto* sheet = window.findChild<QDialog*>("setup-action-sheet");
        auto* done = sheet ? findVisible<QPushButton>(sheet, "setup-action-continue") : nullptr;
        if (done && done->isEnabled())
            done->click();
        return !model->pendingInstall();
    }));
    EXPECT_TRUE(
        demo.fs()->contents(demo.fs()->homeDirectory() + "/.gitconfig").contains("Ada Lovelace"));
    install(SetupRemediation::installHomebrew()); // so that the sections show, not the banner
    demo.fs()->createFolder(demo.fs()->homeDirectory() + "/.codex");

    struct Section {
        QString domain;
        QStringList toggled;
        QString button;
        QStringList installs; // fix ids
    };
    const QList<Section> sections{
        {"ai-claude",
         {"install-claude-desktop"},
         "ai-claude",
         {SetupRemediation::installClaudeCLI().id()}},
        {"languages", {"lang-python"}, "install-languages", {SetupRemediation::installUv().id()}},
        {"skills",
         {"skill-avoid-ai-writing", "skill-downloads-cleanup"},
         "add-skills",
         {"skill:downloads-cleanup"}},
        {"mcp", {"mcp-exa"}, "add-mcp", {"mcp:exa"}},
    };
    for (const Section& section : sections) {
        model->setStep(Step::stage(section.domain));
        QPushButton* install = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            return window.currentPage() &&
                   (install = findVisible<QPushButton>(window.currentPage(), section.button));
        })) << section.domain.toStdString();
        settle();
        for (const QString& box : section.toggled)
            toggleThroughAccessibility(window.currentPage(), box);
        if (section.domain == "mcp") {
            // Copied from a terminal, the key comes with its line end, which it goes without.
            auto* key = findVisible<QLineEdit>(window.currentPage(), "mcp-key-exa");
            ASSERT_NE(key, nullptr);
            // Set in code, a text is held as the key and shown as bullets too; the paste
            // replaces it.
            key->setText("exa-old");
            EXPECT_EQ(key->text(), QString(7, QChar(0x2022)));
            QGuiApplication::clipboard()->setText("exa-pasted-key-42\r\n");
            key->setFocus();
            key->selectAll();
            QTest::keyClick(key, Qt::Key_V, Qt::ControlModifier);
        }
        if (!install->isEnabled()) {
            ADD_FAILURE() << section.domain.toStdString() << ": " << section.button.toStdString()
                          << " stays disabled";
            continue;
        }
        clickButton(window.currentPage(), section.button);
        ASSERT_TRUE(model->pendingInstall().has_value()) << section.domain.toStdString();
        QStringList ids;
        for (const auto& fix : model->pendingInstall()->remediations)
            ids << fix.id();
        EXPECT_EQ(ids, section.installs) << section.domain.toStdString();
        if (section.domain == "mcp") {
            const auto* added =
                model->pendingInstall()->remediations.first().as<SetupRemediation::AddMCPServer>();
            EXPECT_EQ(added->apiKey, "exa-pasted-key-42");
        }
        QDialog* sheet = nullptr;
        ASSERT_TRUE(spinUntil(
            [&] { return (sheet = window.findChild<QDialog*>("setup-action-sheet")) != nullptr; }));
        if (section.domain == "languages") {
            // Tabbed into while it fills, left and come back to, the log is on its newest line.
            auto* log = sheet->findChild<LiveLogView*>("setup-action-log");
            sheet->activateWindow();
            ASSERT_TRUE(
                spinUntil([&] { return sheet->isActiveWindow() && log->lines().size() > 1; }));
            log->setFocus(Qt::TabFocusReason);
            const qsizetype seen = log->lines().size();
            EXPECT_TRUE(spinUntil([&] { return log->lines().size() > seen + 1; }));
            QTest::keyClick(log, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            EXPECT_EQ(QApplication::focusWidget(), log);
            EXPECT_EQ(log->currentIndex().row(), log->lines().size() - 1);
        }
        // Canceled while it runs, else Continue: either way the sheet goes.
        QPushButton* end = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            end = findVisible<QPushButton>(sheet, "setup-action-cancel");
            if (!end)
                end = findVisible<QPushButton>(sheet, "setup-action-continue");
            return end && end->isEnabled();
        }));
        end->click();
        ASSERT_TRUE(spinUntil([&] { return !model->pendingInstall(); }));
    }
}

// The demo Mac from the first stage to the outcome through the stage bodies' own buttons:
// fix buttons, the Homebrew banner and its jump, the AI agents and a skill for them, and
// every section of the optional stages, with a screenshot of each.
TEST(StageSectionsJourney, DemoMacReachesEverySection) {
    ScopedProductConfig product(cliProduct());
    RecordedTelemetry telemetry;
    const DemoMac demo(testDemoOptions());
    const QString home = demo.fs()->homeDirectory();
    // Other version managers, so the languages show their notes.
    demo.fs()->createFolder(home + "/.pyenv/versions/3.12.4");
    demo.fs()->createFolder(home + "/.nvm/versions/node/v20.11.1");
    TestScreenContext ctx(demo.services(), demo.environment());
    SetupWorkflowView window(ctx.context);
    window.resize(720, 720);
    window.show();
    window.startTask();
    SetupFlowModel* model = window.model();
    ASSERT_TRUE(spinUntil([&] { return model->step().kind == Kind::diagnosisSummary; }));
    clickButton(&window, "diagnosis-continue");

    // Presses `button` and waits for its sheet to end with `awaited` in the log; the log.
    auto sheetLog = [&](QWidget* page, const char* button, const char* awaited) {
        clickButton(page, button);
        auto* sheet = window.findChild<QDialog*>("setup-action-sheet");
        auto* log = sheet ? sheet->findChild<LiveLogView*>("setup-action-log") : nullptr;
        const bool ended =
            log && spinUntil(
                       [&] {
                           auto* done = findVisible<QPushButton>(sheet, "setup-action-continue");
                           return done && done->isEnabled() && log->toPlainText().contains(awaited);
                       },
                       15000);
        return ended ? log : nullptr;
    };
    // At rest: no refresh or install under way and, on a stage, its body has read the disk
    // and shows.
    auto settled = [&] {
        return spinUntil([&] {
            if (model->isRefreshing() || model->pendingInstall())
                return false;
            if (model->step().kind != Kind::stage)
                return true;
            const auto bodies = window.currentPage()
                                    ? window.currentPage()->findChildren<StageBodyView*>()
                                    : QList<StageBodyView*>{};
            bool shown = false;
            for (auto* body : bodies) {
                if (!body->hasReadDisk())
                    return false;
                shown = shown || body->isVisible();
            }
            return shown;
        });
    };
    QSet<QString> shot;
    QSet<QString> installed;
    QMap<QString, QString> titles; // the window's, by stage
    bool sawBanner = false;
    for (int guard = 0; guard < 60; ++guard) {
        ASSERT_TRUE(settled());
        // What was queued meanwhile (a stage's appearance) may re-make the body.
        settle();
        ASSERT_TRUE(settled());
        const Step step = model->step();
        if (step.kind == Kind::verifying || step.kind == Kind::interstitial ||
            step.kind == Kind::loading) {
            ASSERT_TRUE(spinUntil([&] { return model->step() != step; }));
            continue;
        }
        if (step.kind == Kind::keepGoingGate) {
            saveScreenshotsAtTwoSizes(&window, "stage-keep-going");
            model->advance(DomainPlacement::optional, Step::outcome());
            continue;
        }
        if (step.kind != Kind::stage)
            break;
        const QString domain = step.domainID;
        QWidget* page = window.currentPage();
        titles.insert(domain, window.windowTitle());
        const auto placement = model->workflowStep(domain)->placement;

        if (findVisible<QPushButton>(page, "stage-install-homebrew-first")) {
            sawBanner = true;
            saveScreenshotsAtTwoSizes(&window, "stage-homebrew-banner");
            clickButton(page, "stage-install-homebrew-first");
            continue;
        }
        if (placement == DomainPlacement::primary && domain != "warp") {
            if (domain == "homebrew" && !sawBanner) {
                clickButton(page, "stage-skip");
                continue;
            }
            auto* fix = firstFixButton(page);
            ASSERT_NE(fix, nullptr) << domain.toStdString();
            if (!shot.contains("fixes")) {
                shot.insert("fixes");
                saveScreenshotsAtTwoSizes(&window, "stage-fixes-" + domain);
            }
            EXPECT_TRUE(waitOutClickGuard(fix));
            QTest::mouseClick(fix, Qt::LeftButton);
            settle();
            ASSERT_TRUE(finishSheet(&window)) << domain.toStdString();
            continue;
        }
        // The agents first, then the skill goes into both, though neither has run yet.
        if ((domain == "ai-claude" || domain == "codex") && !installed.contains(domain)) {
            installed.insert(domain);
            shot.insert(domain);
            saveScreenshotsAtTwoSizes(&window, "stage-" + domain);
            clickButton(page, domain);
            settle();
            ASSERT_TRUE(finishSheet(&window)) << domain.toStdString();
            continue;
        }
        if (domain == "skills" && !installed.contains(domain)) {
            installed.insert(domain);
            shot.insert(domain);
            saveScreenshotsAtTwoSizes(&window, "stage-skills");
            LiveLogView* log = sheetLog(page, "add-skills", "avoid-ai-writing");
            ASSERT_NE(log, nullptr);
            EXPECT_EQ(log->accessibleName(), "Output") << "as every log, installing or not";
            EXPECT_TRUE(
                log->toPlainText().contains("Installed avoid-ai-writing for Claude, Codex."))
                << log->toPlainText().toStdString();
            saveScreenshot(log->window(), "stage-skills-sheet");
            clickButton(log->window(), "setup-action-continue");
            continue;
        }
        if (domain == "languages")
            for (const char* name :
                 {"lang-python", "lang-node", "lang-java", "lang-ruby", "lang-rust"})
                tick(page, name);
        if (domain == "mcp" && !installed.contains(domain)) {
            installed.insert(domain);
            tick(page, "mcp-exa");
            auto* key = findVisible<QLineEdit>(page, "mcp-key-exa");
            ASSERT_NE(key, nullptr);
            // Typed, mended and retyped, the key reaches no one: a screen reader is told what
            // the field holds (each insertion, its value, its text), and it holds bullets.
            QTest::keyClicks(key, "exa-secret-key-01234");
            QTest::keyClick(key, Qt::Key_Backspace);
            QTest::keyClick(key, Qt::Key_Left);
            QTest::keyClick(key, Qt::Key_Delete);
            QTest::keyClicks(key, "3");
            EXPECT_EQ(key->text(), QString(19, QChar(0x2022)));
            QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(key);
            for (const QString& told :
                 {heard->text(QAccessible::Value), heard->textInterface()->text(0, 100)})
                EXPECT_FALSE(told.contains(QRegularExpression("[a-z0-9-]"))) << told.toStdString();
            EXPECT_EQ(key->echoMode(), QLineEdit::Password);
            // The rest given through the interface, as a password manager or voice control
            // gives it (its line end too): it joins the key, and is told back as bullets.
            {
                AccessibilityEvents told;
                heard->editableTextInterface()->insertText(19, "-given\n");
                for (const QString& line : told.take())
                    EXPECT_FALSE(line.contains("given")) << line.toStdString();
            }
            EXPECT_EQ(key->text(), QString(26, QChar(0x2022)));
            shot.insert(domain);
            saveScreenshotsAtTwoSizes(&window, "stage-mcp");
            // Claude Code's tool takes the server, key and all, on its standard input; the log
            // and its copy never show the key.
            LiveLogView* log = sheetLog(page, "add-mcp", "Codex config");
            ASSERT_NE(log, nullptr);
            ASSERT_TRUE(model->pendingInstall() &&
                        !model->pendingInstall()->remediations.isEmpty());
            const auto* added =
                model->pendingInstall()->remediations.first().as<SetupRemediation::AddMCPServer>();
            ASSERT_NE(added, nullptr);
            EXPECT_EQ(added->apiKey, "exa-secret-key-0123-given"); // with its edits, trimmed
            // The address Claude Code keeps holds the key as given.
            const QJsonObject claude =
                QJsonDocument::fromJson(demo.fs()->contents(home + "/.claude.json")).object();
            EXPECT_TRUE(claude["mcpServers"]["exa"]["url"].toString().endsWith(
                "exaApiKey=exa-secret-key-0123-given"))
                << claude["mcpServers"]["exa"]["url"].toString().toStdString();
            EXPECT_TRUE(log->toPlainText().contains("Added http MCP server exa to user config"))
                << log->toPlainText().toStdString();
            log->selectAll();
            log->copySelection();
            ASSERT_EQ(ctx.clipboard->texts.size(), 1);
            for (const QString& shown : {log->toPlainText(), ctx.clipboard->texts[0]})
                EXPECT_FALSE(shown.contains("secret")) << shown.toStdString();
            clickButton(log->window(), "setup-action-continue");
            continue;
        }
        if (domain == "git") {
            auto* name = findVisible<QLineEdit>(page, "git-name");
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, "Maximiliana Theodora Wolfeschlegelsteinhausen-Bergerdorff");
            QTest::keyClicks(findVisible<QLineEdit>(page, "git-email"),
                             "maximiliana.wolfeschlegelsteinhausen@example.com");
            EXPECT_TRUE(findVisible<QPushButton>(page, "setup-git")->isEnabled());
        }
        if (domain == "project" && !installed.contains(domain)) {
            installed.insert(domain);
            clickButton(page, "choose-project-folder");
            ASSERT_EQ(ctx.folderPicker->requests.size(), 1);
            ctx.folderPicker->answer(std::nullopt);
            shot.insert(domain);
            saveScreenshotsAtTwoSizes(&window, "stage-project");
            // A file posing as the project is named, and the project is not taken for made.
            demo.fs()->createFile(home + "/Documents/AI-Simple-Project", "notes");
            LiveLogView* log = sheetLog(page, "create-project", "not a folder");
            ASSERT_NE(log, nullptr);
            EXPECT_TRUE(log->toPlainText().contains(
                "Couldn't create the project at ~/Documents/AI-Simple-Project: a file"))
                << log->toPlainText().toStdString();
            clickButton(log->window(), "setup-action-continue");
            continue;
        }
        shot.insert(domain);
        saveScreenshotsAtTwoSizes(&window, "stage-" + domain);
        clickButton(page, "stage-skip");
    }
    EXPECT_EQ(model->step(), Step::outcome());
    // The file is no project: the checklist ticks none, and none is there to reveal.
    ASSERT_TRUE(spinUntil([&] { return !model->outcomeAudit().isEmpty(); }));
    for (const auto& section : model->outcomeAudit())
        EXPECT_TRUE(section.items.filter("AI-Simple-Project").isEmpty())
            << section.items.join(", ").toStdString();
    EXPECT_FALSE(model->exampleFolders().contains(home + "/Documents/AI-Simple-Project"));
    EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), titles.size())
        << titles.values().join(", ").toStdString();
    EXPECT_TRUE(sawBanner);
    for (const char* domain :
         {"ai-claude", "codex", "project", "skills", "mcp", "languages", "git"})
        EXPECT_TRUE(shot.contains(domain)) << domain;
    EXPECT_EQ(telemetry.withName("offer_action").size(), 1) << "warp's Skip";
}
