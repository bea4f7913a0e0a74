/*
 * Tests the streaming remediation model against scripted or live workers, a sandboxed file system,
 * a fake URL opener and recorded telemetry. Each test builds a model for one Remediation, calls
 * start(), and spins the event loop until hasRunEnded(). It then checks the worker calls recorded,
 * the output lines, the row state, the outcomes passed to the callback and the telemetry events.
 * Further tests cover cancel during a phase, the bounded JDK probe, download progress lines, the
 * choice of JDK to register with jEnv, and the optional .zshrc edit, which can be applied, retried
 * after an error, or skipped.
 */
#include "diagnosis/StreamingRemediationModel.h"
#include "support/SpinUntil.h"

#include "diagnosis/ScriptedRemediationWorkers.h"
#include "model/ProductConfig.h"
#include "platform/ProbeRunner.h"
#include "services/PKGInstaller.h"
#include "support/FakeDesktop.h"
#include "support/FixtureMac.h"
#include "support/RecordedTelemetry.h"
#include "support/SandboxFileSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gmock/gmock.h>

namespace tovr::test {
namespace {

using ::testing::ElementsAre;
using Row = StreamingRemediationModel::Row;

// The password prompt expected for both Temurin paths, the cask and the package; the case table
// shows the other cask installs get an empty prompt instead.
const QString kTemurinPrompt =
    QStringLiteral("Enter Mac password to install Temurin to /Library/Java/JavaVirtualMachines/");

class StreamingRemediationModelTest : public ::testing::Test {
protected:
    // Seeds brew in /opt/homebrew/bin and the SDKMAN init script so tool lookups succeed by
    // default; the missing-tool test removes both to reach the not-found branch.
    StreamingRemediationModelTest() {
        fs->createExecutable(QStringLiteral("/opt/homebrew/bin/brew"));
        fs->createFile(QStringLiteral("/Users/dev/.sdkman/bin/sdkman-init.sh"));
    }

    // Builds a model without starting it. Every outcome it reports is appended to outcomes, so
    // tests can count deliveries and catch a second report from a repeated finish or cancel call.
    std::unique_ptr<StreamingRemediationModel> make(const Remediation& remediation) {
        return std::make_unique<StreamingRemediationModel>(
            remediation, fs, workers, opener,
            [this](const RemediationOutcome& outcome) { outcomes.append(outcome); });
    }

    // Starts the run and waits until it has returned.
    std::unique_ptr<StreamingRemediationModel> run(const Remediation& remediation) {
        auto model = make(remediation);
        model->start();
        // EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
        // returning void; on a timeout the test still gets the model back and fails later.
        EXPECT_TRUE(spinUntil([&] { return model->hasRunEnded(); }));
        return model;
    }

    // Collects the telemetry events raised while the fixture lives; tests read them back through
    // events(), names() and withName().
    RecordedTelemetry telemetry;
    std::shared_ptr<SandboxFileSystem> fs = std::make_shared<SandboxFileSystem>();
    // Tests reassign this to start from an empty call log; make() and run() hand the model
    // whatever instance is current at that moment.
    std::shared_ptr<ScriptedRemediationWorkers> workers =
        std::make_shared<ScriptedRemediationWorkers>();
    std::shared_ptr<FakeURLOpener> opener = std::make_shared<FakeURLOpener>();
    // Filled only by the model's outcome callback, in delivery order.
    QList<RemediationOutcome> outcomes;
};

// Each entry pairs a Remediation factory with the exact worker calls it must make. Each recorded
// call is the worker name followed by its arguments as strings; a chained remediation lists one
// entry per step.
TEST_F(StreamingRemediationModelTest, EachCaseRunsItsWorkersWithTheCaseValues) {
    const QString brew = QStringLiteral("/opt/homebrew/bin/brew");
    const QString jdk =
        QStringLiteral("/Library/Java/JavaVirtualMachines/temurin-21.jdk/Contents/Home");
    const struct {
        Remediation remediation;
        QList<QStringList> calls;
    } cases[] = {
        {Remediation::installTemurinViaBrew("temurin"),
         {{"installCask", brew, "temurin", kTemurinPrompt}}},
        {Remediation::installViaSDKMAN("25-tem"),
         {{"runSDKMAN", "install", "java", "25-tem", "y"}}},
        {Remediation::installViaMise("temurin-21"),
         {{"miseInstallJava", "temurin-21"}, {"missingMiseActivation"}}},
        {Remediation::installViaPKG(21), {{"installPKG", "21", kTemurinPrompt}}},
        {Remediation::installViaPKGThenJEnv(21),
         {{"installPKG", "21", kTemurinPrompt},
          {"installedJDKs"},
          {"jenvSetGlobal", jdk, "21"},
          {"missingJEnvInit"}}},
        {Remediation::setJavaHomeViaSDKMAN("21-tem"), {{"runSDKMAN", "default", "java", "21-tem"}}},
        {Remediation::setJavaHomeViaMise("temurin-17"),
         {{"miseUseGlobalJava", "temurin-17"}, {"missingMiseActivation"}}},
        {Remediation::setJavaHomeViaJenv("/jdk17", 17),
         {{"jenvSetGlobal", "/jdk17", "17"}, {"missingJEnvInit"}}},
        {Remediation::installHomebrewThenTemurin("temurin"),
         {{"installHomebrew"}, {"installCask", brew, "temurin", kTemurinPrompt}}},
        {Remediation::installWarpViaBrew("warp"), {{"installCask", brew, "warp", ""}}},
        {Remediation::installHomebrewThenWarp("warp"),
         {{"installHomebrew"}, {"installCask", brew, "warp", ""}}},
        {Remediation::installHomebrew(), {{"installHomebrew"}}},
    };
    // Worked case: installViaPKGThenJEnv(21) runs installPKG, probes installedJDKs, picks the
    // 21.0.2 entry from the probe below, passes its path and "21" to jenvSetGlobal, then checks
    // for a missing jEnv init line.
    for (const auto& c : cases) {
        // A fresh worker set per case keeps calls() limited to that case's calls; a shared one
        // would accumulate them across all cases.
        workers = std::make_shared<ScriptedRemediationWorkers>();
        // The probe reports a 17 and a 21 JDK, so the jEnv cases can choose by major version: 17
        // maps to /jdk17 and 21 maps to the Temurin 21 home.
        workers->probe = [jdk](WorkerTask&) {
            return RemediationWorkers::FoundJDKs{
                {{QStringLiteral("17.0.9"), {}, {}, QStringLiteral("/jdk17")},
                 {QStringLiteral("21.0.2"), {}, {}, jdk}},
                {}};
        };
        auto model = run(c.remediation);
        // The remediation id is streamed into the failure message so a mismatch names the failing
        // case.
        EXPECT_EQ(workers->calls(), c.calls) << c.remediation.id().toStdString();
        EXPECT_EQ(model->row(), Row::succeeded) << c.remediation.id().toStdString();
    }
}

// The announced command line inserts the version text as given, without shell quoting, and the
// worker receives the same raw text.
TEST_F(StreamingRemediationModelTest, AnnouncesCommandsWithTheValuesUnquoted) {
    auto sdkman = run(Remediation::installViaSDKMAN(QStringLiteral("a\"b\\c")));
    EXPECT_EQ(sdkman->lines().first(), QStringLiteral("Running: sdk install java a\"b\\c y"));
    EXPECT_EQ(workers->calls().first(),
              (QStringList{"runSDKMAN", "install", "java", "a\"b\\c", "y"}));

    // The Homebrew announcement shows the bash-and-curl one-liner; only its start and end are
    // checked.
    auto homebrew = run(Remediation::installHomebrew());
    EXPECT_TRUE(homebrew->lines().first().startsWith(
        QStringLiteral("Running: /bin/bash -c \"$(curl -fsSL ")));
    EXPECT_TRUE(
        homebrew->lines().first().endsWith(QStringLiteral("/Homebrew/install/HEAD/install.sh)\"")));
}

// The live workers source the SDKMAN init script in /bin/zsh and single-quote every argument. The
// shell's stdout is appended as output lines after the announcement.
TEST_F(StreamingRemediationModelTest, TheLiveWorkersRunSDKMANFromTheUsersHome) {
    FixtureMac mac(FixtureMac::Kind::developerAppleSilicon);
    // Every /bin/zsh call is answered with exit 0 and one line of output, whatever its arguments.
    mac.runner()->answerWhen(
        [](const QString& executable, const QStringList&) { return executable == "/bin/zsh"; },
        {ProcessResult{0, "Done installing!\n", {}}, {}, {}, {}});
    StreamingRemediationModel model(Remediation::installViaSDKMAN("25-tem"), mac.fs(),
                                    liveRemediationWorkers(mac.services()), opener,
                                    [this](const RemediationOutcome& o) { outcomes.append(o); });
    model.start();
    ASSERT_TRUE(spinUntil([&] { return model.hasRunEnded(); }));
    // The executed script quotes each argument, unlike the announced line, which leaves them bare.
    EXPECT_EQ(mac.runner()->shellScripts(),
              QStringList{"source '/Users/dev/.sdkman/bin/sdkman-init.sh' && sdk 'install' 'java' "
                          "'25-tem' 'y'"});
    EXPECT_THAT(model.lines(),
                ElementsAre("Running: sdk install java 25-tem y", "Done installing!"));
    EXPECT_EQ(model.row(), Row::succeeded);
}

// With both tools gone, each run ends with a single explanatory line and exit code -1 before any
// worker is called.
TEST_F(StreamingRemediationModelTest, AMissingToolEndsTheRunWithMinusOneAndStartsNothing) {
    fs->removeItem(QStringLiteral("/opt/homebrew/bin/brew"));
    fs->removeItem(QStringLiteral("/Users/dev/.sdkman/bin/sdkman-init.sh"));

    auto warp = run(Remediation::installWarpViaBrew(QStringLiteral("warp")));
    // brew is searched for in /opt/homebrew/bin and then /usr/local/bin; neither exists here.
    EXPECT_THAT(warp->lines(),
                ElementsAre("Homebrew not found in /opt/homebrew/bin or /usr/local/bin."));
    EXPECT_EQ(warp->outcomeText(), "Install failed (exit code -1).");
    auto sdkman = run(Remediation::setJavaHomeViaSDKMAN(QStringLiteral("21-tem")));
    EXPECT_THAT(sdkman->lines(),
                ElementsAre("SDKMAN init script not found at ~/.sdkman/bin/sdkman-init.sh."));
    // Neither failed run reached a worker, so the shared log is still empty.
    EXPECT_TRUE(workers->calls().isEmpty());

    // Once brew exists only in /usr/local/bin, that path becomes the cask install's first
    // argument.
    fs->createExecutable(QStringLiteral("/usr/local/bin/brew"));
    run(Remediation::installWarpViaBrew(QStringLiteral("warp")));
    EXPECT_EQ(workers->calls().first().at(1), QStringLiteral("/usr/local/bin/brew"));
}

// Order in which the stream's end is judged: a cancel wins over everything, a missing exit code
// counts as failure code 1, 0 is success, and any other code is that failure.
TEST_F(StreamingRemediationModelTest, TheEndIsReadCanceledFirstThenNoCodeThenZeroThenN) {
    // One output line, then exit 2, so the run fails.
    workers->script("installHomebrew", {{StreamEvent::output("out"), StreamEvent::completed(2)}});
    auto failed = run(Remediation::installHomebrew());
    EXPECT_EQ(failed->row(), Row::failed);
    // The failed row offers only the failure action, so finishSuccess reports nothing, and the
    // second finishFailure does not report again.
    failed->finishSuccess(); // not drawn in this row
    failed->finishFailure();
    failed->finishFailure();
    const QString troubleshooting = ProductConfig::current().urls.troubleshooting.toString();
    // The failure message cites the troubleshooting URL from the product config, while openArticle
    // below opens the install-methods URL.
    EXPECT_THAT(outcomes, ElementsAre(RemediationOutcome::failure(
                              "Install failed (exit code 2). The article at [Lumbrook](" +
                              troubleshooting + ") may help.")));
    failed->openArticle();
    EXPECT_THAT(opener->opened, ElementsAre(ProductConfig::current().urls.installMethods));

    // A stream that ends with no code: failed with 1, and Close reports it.
    outcomes.clear();
    // No completed event at all: the row is failed and the message carries exit code 1.
    workers->script("installHomebrew", {{StreamEvent::output("out")}});
    auto silent = run(Remediation::installHomebrew());
    EXPECT_EQ(silent->row(), Row::failed);
    silent->finishFailure();
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_TRUE(outcomes[0].message.startsWith("Install failed (exit code 1)."));

    // The runner's own cancel (a refused password) ends as canceled, whatever came before.
    outcomes.clear();
    // A completed(0) followed by the runner's own cancel still ends as canceled. That outcome is
    // reported without any finish call, unlike success and failure, which wait for one.
    workers->script("installHomebrew", {{StreamEvent::completed(0), StreamEvent::canceled()}});
    run(Remediation::installHomebrew());
    EXPECT_THAT(outcomes, ElementsAre(RemediationOutcome::canceled()));

    outcomes.clear();
    workers->script("installHomebrew", {{StreamEvent::completed(0)}});
    auto succeeded = run(Remediation::installHomebrew());
    EXPECT_EQ(succeeded->outcomeText(), "Homebrew installed.");
    // Repeated finishSuccess calls report once.
    succeeded->finishSuccess();
    succeeded->finishSuccess();
    EXPECT_THAT(outcomes, ElementsAre(RemediationOutcome::success("Homebrew installed.")));

    // One event per run in run order. The failure with a code gives the reason "exit code 2"; the
    // one without a code gives exit_code 1 and its own reason; cancel carries only remediation_id;
    // success carries exit_code 0.
    const auto events = telemetry.events();
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events[0].name, "remediation_failed");
    EXPECT_EQ(events[0].properties["reason"].toString(), "exit code 2");
    EXPECT_EQ(events[1].name, "remediation_failed");
    EXPECT_EQ(events[1].properties["exit_code"].toInt(), 1);
    EXPECT_EQ(events[1].properties["reason"].toString(), "process ended without exit code");
    EXPECT_EQ(events[2].name, "remediation_canceled");
    EXPECT_EQ(events[2].properties.keys(), QStringList{"remediation_id"});
    EXPECT_EQ(events[3].name, "remediation_completed");
    EXPECT_EQ(events[3].properties["exit_code"].toInt(), 0);
}

// A chain runs its second step only after the first ends with 0. Here the Homebrew step succeeds
// by default and the cask fails with 1; in the second run Homebrew itself fails.
TEST_F(StreamingRemediationModelTest, TheSecondPhaseRunsOnlyAfterASuccessfulFirst) {
    workers->script("installCask", {{StreamEvent::output("cask"), StreamEvent::completed(1)}});
    auto chain = run(Remediation::installHomebrewThenTemurin(QStringLiteral("temurin")));
    EXPECT_EQ(
        chain->lines().mid(1),
        (QStringList{"", "Homebrew installed. Now installing Temurin via Homebrew…", "cask"}));
    EXPECT_EQ(chain->row(), Row::failed);

    // Fresh workers so callNames() shows that only installHomebrew ran and installCask never
    // started.
    workers = std::make_shared<ScriptedRemediationWorkers>();
    workers->script("installHomebrew", {{StreamEvent::completed(1)}});
    auto stopped = run(Remediation::installHomebrewThenWarp(QStringLiteral("warp")));
    EXPECT_EQ(workers->callNames(), QStringList{"installHomebrew"});
    // Only the announcement line exists, because no second phase and no transition were written.
    EXPECT_EQ(stopped->lines().size(), 1);

    // Each run's failure is reported separately, both with exit code 1.
    const auto failed = telemetry.withName("remediation_failed");
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[0]["reason"].toString(), "exit code 1");
    EXPECT_EQ(failed[1]["reason"].toString(), "exit code 1");
}

// Cancel while the first phase has reported 0 but is still open must stop the child, report
// canceled once, and never start the cask phase.
TEST_F(StreamingRemediationModelTest, CancelEndsTheScreenOnceAndStartsNoSecondPhase) {
    // The Homebrew phase has reported 0 but has not returned when Cancel comes.
    workers->script("installHomebrew",
                    {{StreamEvent::output("installing"), StreamEvent::completed(0)}, false});
    auto model = make(Remediation::installHomebrewThenTemurin(QStringLiteral("temurin")));
    model->start();
    // Waiting for the output line ensures the phase is running when cancel arrives.
    ASSERT_TRUE(spinUntil([&] { return model->lines().contains("installing"); }));
    // The row switches to canceling at once; the canceled outcome comes only after the worker has
    // returned, so the test spins for it.
    model->cancel();
    EXPECT_EQ(model->row(), Row::canceling);
    EXPECT_EQ(model->statusText(), QStringLiteral("Canceling…"));

    ASSERT_TRUE(spinUntil([&] { return !outcomes.isEmpty(); }));
    EXPECT_THAT(outcomes, ElementsAre(RemediationOutcome::canceled()));
    EXPECT_TRUE(workers->openCalls().first()->wasCanceled()); // the child is stopped
    EXPECT_EQ(workers->callNames(), QStringList{"installHomebrew"});
    // After the outcome, neither finishSuccess nor a second cancel adds another.
    model->finishSuccess();
    model->cancel();
    EXPECT_EQ(outcomes.size(), 1);
    // The phase's exit 0 produces no completed event; only the cancel is recorded.
    EXPECT_EQ(telemetry.names(), QStringList{"remediation_canceled"});
}

// The probe's login shell and the java_home locator are slowed to 10 s. The run must end at
// cancel, or at the probe's bound, well before then.
TEST_F(StreamingRemediationModelTest, TheJDKProbeEndsAtCancelAndAtItsBound) {
    // The user's start-up files keep the probe's login shell busy.
    FixtureMac mac(FixtureMac::Kind::developerAppleSilicon);
    FakeProcessRunner::Answer slow{ProcessResult{0, "__QLM_JAVA_HOME__:\n", {}}, {}, {}, {}};
    slow.delay = std::chrono::seconds(10);
    mac.runner()->answer("/bin/zsh", {"-lc", "echo __QLM_JAVA_HOME__:$JAVA_HOME"}, slow);
    const auto live = liveRemediationWorkers(mac.services());
    // The scripted installPKG succeeds, then the probe goes through live workers, so the slow fake
    // shell is really invoked.
    workers->probe = [live](WorkerTask& task) { return live->installedJDKs(task); };

    auto chain = make(Remediation::installViaPKGThenJEnv(21));
    chain->start();
    // Cancel is sent only once the probe's shell has started, so it lands mid-probe.
    ASSERT_TRUE(spinUntil([&] { return mac.runner()->callCount("/bin/zsh") == 1; }));
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    chain->cancel();
    // Well short of the shell's 10 s, with room for a loaded, sanitized run.
    ASSERT_TRUE(spinUntil([&] { return !outcomes.isEmpty(); }, 8000));
    EXPECT_LT(sinceCancel.elapsed(), 5000);
    EXPECT_THAT(outcomes, ElementsAre(RemediationOutcome::canceled()));

    // A hung locator ends at the probe's bound and is named; with the list partial, no other
    // JDK (the folder's 21) is registered in place of the 25 just installed.
    FakeProcessRunner::Answer hung{ProcessResult{0, {}, {}}, {}, {}, {}};
    hung.delay = std::chrono::seconds(10);
    mac.runner()->answer("/usr/libexec/java_home", {"-V"}, hung);
    mac.runner()->answer("/bin/zsh", {"-lc", "echo __QLM_JAVA_HOME__:$JAVA_HOME"},
                         {ProcessResult{0, "__QLM_JAVA_HOME__:\n", {}}, {}, {}, {}});
    // These live workers bound the probe at 300 ms, so the hung locator is cut off.
    const auto bounded = liveRemediationWorkers(mac.services(), std::chrono::milliseconds(300));
    workers->probe = [bounded](WorkerTask& task) { return bounded->installedJDKs(task); };
    QElapsedTimer sinceStart;
    sinceStart.start();
    auto partial = run(Remediation::installViaPKGThenJEnv(25));
    EXPECT_LT(sinceStart.elapsed(), 5000);
    EXPECT_EQ(partial->lines().mid(1, 2),
              QStringList({unansweredSentence({"java_home"}),
                           "Installed Temurin but couldn't locate a Java installation to register "
                           "with jEnv. You can run `jenv add /path/to/java` manually."}));
    // With a partial list, jenvSetGlobal is never called.
    EXPECT_FALSE(workers->callNames().contains("jenvSetGlobal"));
}

// Package runs turn download events into readable lines and strip terminal formatting.
// jdkToRegister chooses which found JDK jEnv gets.
TEST_F(StreamingRemediationModelTest, PackageRunsShowProgressAndPickTheJDKToRegister) {
    workers->script("installPKG",
                    {{StreamEvent::output("Looking up Temurin 21 on Adoptium…"),
                      StreamEvent::output(PKGInstaller::downloadLine(1572864, 3145728)),
                      StreamEvent::output(PKGInstaller::downloadLine(1572864, 0)),
                      StreamEvent::output("\x1b[1;31mError:\x1b[0m checksum mismatch\r"),
                      StreamEvent::completed(1)}});
    auto failed = run(Remediation::installViaPKGThenJEnv(21));
    EXPECT_THAT(failed->lines(),
                ElementsAre("Looking up Temurin 21 on Adoptium…", "Downloaded 1.5 MB of 3.0 MB",
                            "Downloaded 1.5 MB", "Error: checksum mismatch"));
    EXPECT_EQ(failed->outcomeText(), "Install failed (exit code 1).");
    // The install failed with 1, so the probe and jEnv steps never ran.
    EXPECT_EQ(workers->callNames(), QStringList{"installPKG"});

    // The package succeeds, but this fixture's probe finds no JDK, so the chain still fails with
    // exit code 1 and says why.
    workers->script("installPKG",
                    {{StreamEvent::output("Installer completed."), StreamEvent::completed(0)}});
    auto none = run(Remediation::installViaPKGThenJEnv(21));
    EXPECT_EQ(none->outcomeText(), "Install failed (exit code 1).");
    EXPECT_TRUE(none->lines().last().startsWith("Installed Temurin but couldn't locate"));
    // A single-phase package run with no ending is reported here as exit code -1.
    workers->script("installPKG", {{StreamEvent::output("Installer completed.")}}); // no ending
    EXPECT_EQ(run(Remediation::installViaPKG(21))->outcomeText(), "Install failed (exit code -1).");

    // With 21 requested, the first 21.x entry /b is taken over the later bare "21". With only a 17
    // present, that one is still returned. A lone entry with an unparsed version is returned, and
    // an empty list gives nothing.
    const QList<JDKInfo> jdks{
        {"17.0.9", {}, {}, "/a"}, {"21.0.2", {}, {}, "/b"}, {"21", {}, {}, "/c"}};
    EXPECT_EQ(StreamingRemediationModel::jdkToRegister(jdks, 21)->path, "/b");
    EXPECT_EQ(StreamingRemediationModel::jdkToRegister(jdks.mid(0, 1), 21)->path, "/a");
    EXPECT_EQ(
        StreamingRemediationModel::jdkToRegister({{"x", {}, {}, "/temurin-21.jdk"}}, 21)->path,
        "/temurin-21.jdk");
    EXPECT_FALSE(StreamingRemediationModel::jdkToRegister({}, 21));
}

TEST_F(StreamingRemediationModelTest, TheZshrcChangeIsWrittenWithABackupOrSkipped) {
    fs->createFile(QStringLiteral("/Users/dev/.zshrc"), "export A=1\n");
    // The mise check reports a missing activation line, so the model ends awaiting a decision on
    // adding it to .zshrc.
    workers->mise = {QStringLiteral("eval \"$(mise activate zsh)\"")};
    auto model = run(Remediation::installViaMise(QStringLiteral("temurin-21")));
    ASSERT_EQ(model->row(), Row::awaitingZshrc);
    // While the decision is open, finishSuccess reports nothing.
    model->finishSuccess(); // not before the decision
    EXPECT_TRUE(outcomes.isEmpty());

    // Apply runs asynchronously. It copies the old file to .zshrc.bak, appends the line, and
    // reports both paths in the last line.
    model->applyZshrcChange();
    ASSERT_TRUE(spinUntil([&] { return model->row() == Row::succeeded; }));
    EXPECT_EQ(fs->contents("/Users/dev/.zshrc.bak"), "export A=1\n");
    EXPECT_TRUE(fs->contents("/Users/dev/.zshrc").endsWith("eval \"$(mise activate zsh)\"\n"));
    EXPECT_EQ(model->lines().last(), "Updated /Users/dev/.zshrc. Backup at /Users/dev/.zshrc.bak.");
    model->finishSuccess();
    EXPECT_THAT(outcomes, ElementsAre(RemediationOutcome::success("Installed Temurin via Mise.")));

    // Where the user's ZDOTDIR moved zsh's start-up files, the change is offered there.
    workers->locations = ToolLocationsSource::fixed({{{"ZDOTDIR", "/Users/dev/zsh"}}});
    fs->createFolder("/Users/dev/zsh");
    auto skipped = run(Remediation::setJavaHomeViaMise(QStringLiteral("temurin-21")));
    EXPECT_EQ(skipped->subtitle(), "Running `mise use -g java@temurin-<X>` and ensuring "
                                   "`~/zsh/.zshrc` activates Mise.");
    ASSERT_EQ(skipped->row(), Row::awaitingZshrc);
    EXPECT_EQ(skipped->zshrcPreview()->path, "/Users/dev/zsh/.zshrc");
    EXPECT_EQ(skipped->applyZshrcTitle(), "Apply ~/zsh/.zshrc change");
    const QByteArray written = fs->contents("/Users/dev/.zshrc");
    // Skip writes nothing, neither the home .zshrc nor a new ~/zsh/.zshrc, and ends the row as
    // succeeded.
    skipped->skipZshrcChange();
    EXPECT_EQ(skipped->row(), Row::succeeded);
    EXPECT_EQ(fs->contents("/Users/dev/.zshrc"), written);
    EXPECT_FALSE(fs->fileExists("/Users/dev/zsh/.zshrc"));
    EXPECT_TRUE(skipped->lines().last().startsWith("Skipped ~/zsh/.zshrc edit."));
}

TEST_F(StreamingRemediationModelTest, AStaleZshrcPreviewIsMadeAgainBeforeTheNextApply) {
    fs->createFile(QStringLiteral("/Users/dev/.zshrc"), "export A=1\n");
    workers->jenv = {QStringLiteral("eval \"$(jenv init -)\"")};
    auto model = run(Remediation::setJavaHomeViaJenv(QStringLiteral("/jdk17"), 17));
    ASSERT_EQ(model->row(), Row::awaitingZshrc);

    // The file changes after the preview was taken, so the apply must refuse to overwrite it.
    fs->createFile(QStringLiteral("/Users/dev/.zshrc"), "export A=1\nexport B=2\n");
    model->applyZshrcChange();
    ASSERT_TRUE(spinUntil([&] { return !model->isApplyingZshrc(); }));
    // The refused apply leaves an error, keeps the row awaiting, and rebuilds the preview from the
    // file's current contents.
    ASSERT_TRUE(model->zshrcError());
    EXPECT_TRUE(model->zshrcError()->startsWith("Couldn't write file: "));
    EXPECT_EQ(fs->contents("/Users/dev/.zshrc"), "export A=1\nexport B=2\n");
    ASSERT_EQ(model->row(), Row::awaitingZshrc);
    EXPECT_EQ(model->zshrcPreview()->originalContents, "export A=1\nexport B=2\n");

    // The retry works from the rebuilt preview: the backup holds the changed file and the new line
    // follows it.
    model->applyZshrcChange();
    ASSERT_TRUE(spinUntil([&] { return model->row() == Row::succeeded; }));
    EXPECT_TRUE(fs->contents("/Users/dev/.zshrc").startsWith("export A=1\nexport B=2\n"));
    EXPECT_EQ(fs->contents("/Users/dev/.zshrc.bak"), "export A=1\nexport B=2\n");
}

TEST_F(StreamingRemediationModelTest, AZshrcThatTurnsUnreadableBeforeApplyIsNotASuccess) {
    fs->createFile(QStringLiteral("/Users/dev/.zshrc"), "export A=1\n");
    workers->jenv = {QStringLiteral("eval \"$(jenv init -)\"")};
    auto model = run(Remediation::setJavaHomeViaJenv(QStringLiteral("/jdk17"), 17));
    ASSERT_EQ(model->row(), Row::awaitingZshrc);

    // The file is replaced with bytes the model can't read as text.
    fs->createFile(QStringLiteral("/Users/dev/.zshrc"), QByteArray("\xff\xfe\x00"
                                                                   "bad",
                                                                   6));
    model->applyZshrcChange();
    ASSERT_TRUE(spinUntil([&] { return !model->isApplyingZshrc(); }));
    ASSERT_TRUE(model->zshrcError());
    // The failed read keeps the row awaiting so the user can retry or skip, and the bytes stay as
    // they were.
    EXPECT_EQ(model->row(), Row::awaitingZshrc); // still asks: retry or skip
    EXPECT_EQ(fs->contents("/Users/dev/.zshrc"), QByteArray("\xff\xfe\x00"
                                                            "bad",
                                                            6));
}

TEST_F(StreamingRemediationModelTest, AnUnreadableZshrcIsNeverOfferedForReplacement) {
    // Unreadable from the start: no preview is offered, the run still succeeds, and the last line
    // says the file couldn't be read.
    fs->createFile(QStringLiteral("/Users/dev/.zshrc"), QByteArray("\xff\xfe\x00"
                                                                   "bad",
                                                                   6));
    workers->mise = {QStringLiteral("eval \"$(mise activate zsh)\"")};
    auto model = run(Remediation::installViaMise(QStringLiteral("temurin-21")));
    EXPECT_EQ(model->row(), Row::succeeded);
    EXPECT_FALSE(model->zshrcPreview());
    EXPECT_TRUE(model->lines().last().startsWith("Couldn't read ~/.zshrc: "));
}

} // namespace
} // namespace tovr::test
