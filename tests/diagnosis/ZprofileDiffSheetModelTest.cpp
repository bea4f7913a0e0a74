/*
 * Tests ZprofileDiffSheetModel, the sheet that previews and then writes a JAVA_HOME export block
 * into zsh's .zprofile. Static assertions pin that the runners, services, screen context and the
 * model itself cannot be built without tool locations. Each test gets a model from loaded(), which
 * calls loadPreview() and spins until the state leaves loading. It then checks the state, the
 * display texts, the listing rows, the file and backup contents after apply(), the outcomes and
 * the telemetry.
 */
#include "diagnosis/ZprofileDiffSheetModel.h"
#include "platform/ShellRunner.h"
#include "services/SetupRemediationRunner.h"
#include "support/SpinUntil.h"
#include "ui/ScreenContext.h"

#include "support/RecordedTelemetry.h"
#include "support/SandboxFileSystem.h"
#include "telemetry/TelemetryText.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <type_traits>

#include <gmock/gmock.h>

namespace tovr::test {
namespace {

// Nothing that reads or runs the user's tools can be made without the login shell's
// locations, so none falls back to the usual places unawares.
static_assert(!std::is_default_constructible_v<ToolLocationsSource>);
static_assert(!std::is_default_constructible_v<ShellRunner> &&
              !std::is_default_constructible_v<AppServices> &&
              !std::is_default_constructible_v<ScreenContext> &&
              !std::is_default_constructible_v<SetupRemediationRunner>);
// The model has no constructor that omits the ToolLocationsSource argument.
static_assert(!std::is_constructible_v<ZprofileDiffSheetModel, Remediation,
                                       std::shared_ptr<FileSystemOperating>,
                                       std::function<void(const RemediationOutcome&)>>);

using ::testing::ElementsAre;
using State = ZprofileDiffSheetModel::State;
using Row = ZprofileDiffSheetModel::ListingRow;

// Used directly as a sandbox path; .bak and .bak.1 are appended to it for the backups.
const QByteArray kZprofile = "/Users/dev/.zprofile";
const QString kJavaHome = QStringLiteral("export JAVA_HOME=$(/usr/libexec/java_home)");
const QString kPath = QStringLiteral("export PATH=\"$JAVA_HOME/bin:$PATH\"");

class ZprofileDiffSheetModelTest : public ::testing::Test {
protected:
    // The JDK path is built from the current user name; telemetry reports it as /Users/~/jdk.
    std::unique_ptr<ZprofileDiffSheetModel> loaded() {
        auto model = std::make_unique<ZprofileDiffSheetModel>(
            Remediation::writeJavaHomeToZprofile("/Users/" + currentUserName() + "/jdk"), fs,
            locations, [this](const RemediationOutcome& outcome) { outcomes.append(outcome); });
        model->loadPreview();
        EXPECT_TRUE(spinUntil([&] { return model->state() != State::loading; }));
        return model;
    }

    // apply() is asynchronous, so this spins until it has finished.
    void applied(ZprofileDiffSheetModel& model) {
        model.apply();
        EXPECT_TRUE(spinUntil([&] { return !model.isApplying(); }));
    }

    RecordedTelemetry telemetry;
    std::shared_ptr<SandboxFileSystem> fs = std::make_shared<SandboxFileSystem>();
    ToolLocationsSource locations = ToolLocationsSource::fixed({});
    QList<RemediationOutcome> outcomes;
};

TEST_F(ZprofileDiffSheetModelTest, AMissingFileIsCreatedWithTheBlockAndAnEmptyBackup) {
    // In the home folder, and where the user's ZDOTDIR moved zsh's start-up files.
    for (const QString& zdotdir : {QString(), QString("/Users/dev/zsh")}) {
        SCOPED_TRACE(zdotdir.toStdString());
        fs = std::make_shared<SandboxFileSystem>();
        if (!zdotdir.isEmpty()) {
            fs->createFolder(zdotdir);
            locations = ToolLocationsSource::fixed({{{"ZDOTDIR", zdotdir}}});
        }
        const QByteArray file = zdotdir.isEmpty() ? kZprofile : (zdotdir + "/.zprofile").toUtf8();
        const QString shown = zdotdir.isEmpty() ? "~/.zprofile" : "~/zsh/.zprofile";
        outcomes.clear();
        auto model = loaded();
        ASSERT_EQ(model->state(), State::review);
        EXPECT_TRUE(model->preview()->wasCreated);
        EXPECT_EQ(model->titleText(), "Set `JAVA_HOME` in `" + shown + "`");
        EXPECT_EQ(model->windowTitle(), "Set JAVA_HOME in " + shown);
        EXPECT_EQ(model->createdText(), "Creating `" + shown + "` (didn't exist before).");
        EXPECT_EQ(model->explainerText(), "Review the change before we write it.");
        const auto rows = model->listing();
        // The new file's listing is the block's comment header, the JAVA_HOME export and the PATH
        // export, all marked added.
        ASSERT_EQ(rows.size(), 3);
        EXPECT_TRUE(rows[0].added && rows[0].text.startsWith("+ # "));
        EXPECT_EQ(rows[1], (Row{"+ " + kJavaHome, true}));
        EXPECT_EQ(rows[2], (Row{"+ " + kPath, true}));

        applied(*model);
        EXPECT_EQ(model->state(), State::applied);
        // A created file still gets a backup, which is empty.
        EXPECT_EQ(fs->contents(file + ".bak"), QByteArray());
        EXPECT_TRUE(fs->contents(file).endsWith((kJavaHome + "\n" + kPath + "\n").toUtf8()));
        // finishApplied reports success once, and the later cancel adds nothing.
        model->finishApplied();
        model->cancel();
        EXPECT_THAT(outcomes,
                    ElementsAre(RemediationOutcome::success("JAVA_HOME set in " + shown + ".")));
    }
    // One completed event per pass.
    EXPECT_EQ(telemetry.names(), QStringList(2, "remediation_completed"));
}

TEST_F(ZprofileDiffSheetModelTest, TheFullFileMarksOnlyNewTextAsAdded) {
    fs->createFile(kZprofile, ("export A=1\n\n" + kPath).toUtf8());
    // An existing .bak is left alone, and the backup goes to .bak.1 instead.
    fs->createFile(kZprofile + ".bak", "the user's own copy\n");
    auto model = loaded();
    EXPECT_EQ(model->explainerText(), "Review the change before we write it. Your current file "
                                      "is backed up to `~/.zprofile.bak.1`.");
    EXPECT_EQ(model->listing().size(), 3); // the added lines, the copy of the PATH line too
    // The full-file listing drops blank lines. The block's PATH line matches the existing one, so
    // it is shown unmarked there, though the diff listing counts it among the 3 added rows.
    model->setShowFullFile(true);
    const auto rows = model->listing();
    ASSERT_EQ(rows.size(), 5); // no blank line is listed
    EXPECT_EQ(rows[0], (Row{"  export A=1", false}));
    EXPECT_EQ(rows[1], (Row{"  " + kPath, false}));
    EXPECT_TRUE(rows[2].added);
    EXPECT_EQ(rows[3], (Row{"+ " + kJavaHome, true}));
    EXPECT_EQ(rows[4], (Row{"  " + kPath, false}));

    applied(*model);
    EXPECT_EQ(fs->contents(kZprofile + ".bak.1"), ("export A=1\n\n" + kPath).toUtf8());
}

TEST_F(ZprofileDiffSheetModelTest, AStalePreviewFailsToApplyAndLeavesTheFileAsTheUserLeftIt) {
    fs->createFile(kZprofile, "export A=1\n");
    auto model = loaded();
    fs->createFile(kZprofile, "export A=2\n");
    applied(*model);
    ASSERT_EQ(model->state(), State::applyFailed);
    // The file is named as every other sentence names it.
    EXPECT_EQ(*model->applyError(), "Couldn't write file: ~/.zprofile changed since it was shown, "
                                    "so nothing was written to it.");
    EXPECT_EQ(fs->contents(kZprofile), "export A=2\n");
    EXPECT_FALSE(fs->fileExists("/Users/dev/.zprofile.bak"));

    // A failed sheet allows no second apply, and cancel adds no outcome. finishApplyFailed reports
    // the error text once, with telemetry exit_code 1.
    model->apply(); // once per sheet
    model->cancel();
    model->finishApplyFailed();
    EXPECT_THAT(outcomes, ElementsAre(RemediationOutcome::failure(*model->applyError())));
    const auto failed = telemetry.withName("remediation_failed");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0]["exit_code"].toInt(), 1);
    EXPECT_EQ(telemetry.names(), QStringList{"remediation_failed"});
}

TEST_F(ZprofileDiffSheetModelTest, AnUnreadableFileIsNeverOverwritten) {
    const QByteArray bytes("\xff\xfe\x00 not text", 11);
    fs->createFile(kZprofile, bytes);
    auto model = loaded();
    ASSERT_EQ(model->state(), State::loadFailed);
    EXPECT_TRUE(model->loadError()->startsWith("Couldn't read ~/.zprofile: "));
    // In loadFailed, apply does nothing. Two cancels report canceled once, and the file bytes are
    // unchanged.
    model->apply();
    model->cancel();
    model->cancel();
    EXPECT_EQ(fs->contents(kZprofile), bytes);
    EXPECT_THAT(outcomes, ElementsAre(RemediationOutcome::canceled()));
    const auto canceled = telemetry.withName("remediation_canceled");
    ASSERT_EQ(canceled.size(), 1);
    EXPECT_EQ(canceled[0]["remediation_id"].toString(), "zprofile:/Users/~/jdk");
}

TEST_F(ZprofileDiffSheetModelTest, AnExportAlreadyThereNeedsNoChange) {
    // An indented existing JAVA_HOME export counts as already set. Apply writes nothing and makes
    // no backup, and finishing reports success with a completed event.
    fs->createFile(kZprofile, "  export JAVA_HOME=/opt/jdk\n");
    auto model = loaded();
    ASSERT_EQ(model->state(), State::alreadySet);
    model->apply();
    model->finishAlreadySet();
    EXPECT_THAT(outcomes,
                ElementsAre(RemediationOutcome::success("JAVA_HOME already set in ~/.zprofile.")));
    EXPECT_FALSE(fs->fileExists("/Users/dev/.zprofile.bak"));
    EXPECT_EQ(telemetry.names(), QStringList{"remediation_completed"});
}

} // namespace
} // namespace tovr::test
