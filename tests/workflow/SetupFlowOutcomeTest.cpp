/*
 * Tests how SetupFlowModel ends a setup run. The tests cover when diagnosis and verification
 * telemetry go out and how often, what the verification events carry, where the outcome answer
 * leads, and how the outcome page is titled and explained after a failed check or a failed step.
 * They also cover the checklist that SetupOutcome::collectOutcomeAudit builds from shell answers
 * and files. Each model test scripts its stages and verification through a Flow, starts the model
 * and spins until its worker threads settle before it reads the step, copy or recorded events.
 * Because the verifier reads the script from a worker thread, a test that changes the result
 * mid-run does so under the script's lock.
 */
#include "workflow/SetupFlowTestSupport.h"

#include "platform/ProbeRunner.h"
#include "services/GitSetup.h"
#include "support/SandboxFileSystem.h"
#include "workflow/SetupOutcome.h"

using namespace tovr;
using namespace tovr::test;
using namespace tovr::test::setupflow;

// The diagnosis event goes out once per model, however often its step is reached; a failed
// verification once per model however often it is retried, and a retry that passes once too.
TEST(SetupFlowModel, DiagnosisOncePerModelAndVerificationOncePerResult) {
    Flow flow;
    // Two rows are fixable (homebrew primary, shellConfig optional), yet the event below counts
    // only one of them as fixable.
    auto& model = flow.make(flow.scripted({{StageID::clt, P, C::blocked},
                                           {StageID::homebrew, P, C::fixable},
                                           {StageID::shellConfig, X, C::fixable}}));
    ASSERT_TRUE(flow.startAndReachSummary());
    // Sending the model back to loading makes it reach the summary a second time. The single
    // diagnosis event asserted below shows that this second arrival sends nothing.
    model.setStep(Step::loading());
    ASSERT_TRUE(flow.startAndReachSummary());
    const auto diagnosis = flow.telemetry.withName("diagnosis_reached");
    ASSERT_EQ(diagnosis.size(), 1);
    EXPECT_EQ(diagnosis[0]["reason"], "blocked");
    EXPECT_EQ(diagnosis[0]["fixable_count"], 1);
    EXPECT_EQ(diagnosis[0]["blocked_count"], 1);
    EXPECT_EQ(diagnosis[0]["terminals"], (QJsonArray{"ghostty", "iterm2", "warp"}));

    // A failing result, so each verification below lands on the outcome step.
    flow.script->verification = {"no", false, 1, {}};
    model.setStep(Step::verifying());
    model.verify();
    model.verify(); // the screen's task again while one runs
    ASSERT_TRUE(flow.reach(Step::outcome()));
    // Each verifyAgain-then-verify pair runs exactly one more verification. Over three rounds the
    // script's counter ends at 3, so the duplicate verify in the first round started none.
    model.verifyAgain();
    model.verify();
    // The step is already outcome and stays there after the second failure, so the wait is on the
    // completed count instead of on the step.
    ASSERT_TRUE(spinUntil([&] { return model.verificationsDone() == 2; }));
    ASSERT_EQ(model.step(), Step::outcome());
    {
        // ScriptedVerifier copies this result under the same lock on a worker thread, so the write
        // must hold it too.
        std::lock_guard guard(flow.script->lock);
        flow.script->verification = {"ok", true, 0, QString("fixed")};
    }
    model.verifyAgain();
    model.verify();
    ASSERT_TRUE(flow.reach(Step::keepGoingGate()));
    EXPECT_EQ(flow.script->verifications, 3);
    // Two failures were recorded, but only one verify_failed event went out.
    EXPECT_EQ(flow.telemetry.count("verify_failed"), 1);
    EXPECT_EQ(flow.telemetry.count("verify_passed"), 1);
}

TEST(SetupFlowModel, VerificationEvents) {
    // Runs one verification on a fresh model with a single optional step. It returns the last
    // recorded event, which is the second of exactly two, together with the step the model moved
    // to.
    auto verifyWith = [](SetupVerificationResult result) {
        Flow flow;
        flow.script->verification = std::move(result);
        auto& model = flow.make(flow.scripted({{StageID::shellConfig, X, C::fixable}}));
        EXPECT_TRUE(flow.startAndReachSummary());
        model.setStep(Step::verifying());
        model.verify();
        EXPECT_TRUE(spinUntil([&] { return model.step() != Step::verifying(); }));
        const auto events = flow.telemetry.events();
        EXPECT_EQ(events.size(), 2);
        return std::pair(events.last(), model.step());
    };
    const QString long300 = QString("v").repeated(300);
    // The text is trimmed of its blank prefix and newline, then cut to 200 characters: 300 'v's
    // give an excerpt of 200.
    auto [passed, next] = verifyWith({"  \n" + long300 + "\n", true, 0, QString("resolved")});
    EXPECT_EQ(passed.name, "verify_passed");
    EXPECT_EQ(passed.properties, (QJsonObject{{"engine_outcome", "resolved"},
                                              {"cli_version_excerpt", long300.left(200)}}));
    EXPECT_EQ(next, Step::keepGoingGate()); // no offer stage
    const QString exact = QString("w").repeated(200);
    // With only the text and the pass flag given, a 200-character text is kept whole and
    // engine_outcome comes out as an empty string.
    EXPECT_EQ(verifyWith({exact, true}).first.properties["cli_version_excerpt"], exact);
    EXPECT_EQ(verifyWith({exact, true}).first.properties["engine_outcome"], "");

    // A failure with nothing else given carries no excerpt, an empty engine_outcome and exit_code
    // -1, and it leads to the outcome step.
    auto [failed, after] = verifyWith({"no", false});
    EXPECT_EQ(failed.name, "verify_failed");
    EXPECT_EQ(failed.properties, (QJsonObject{{"engine_outcome", ""}, {"exit_code", -1}}));
    EXPECT_EQ(after, Step::outcome());
}

// The outcome answer: the product's hook once, then the score step, or the way out when
// feedback was given before.
TEST(SetupFlowModel, OutcomeAnswer) {
    Flow flow;
    auto config = flow.scripted({{StageID::shellConfig, X, C::ready}});
    QStringList reported;
    // Records each hook call as "outcome:answer". The single entry expected at the end shows the
    // hook ran once, even after going back and answering again. "fixed" comes from the Script's
    // default verification result.
    config.spinePolicy.onOutcomeReported = [&](const std::optional<QString>& outcome,
                                               const QString& answer) {
        reported << outcome.value_or("none") + ":" + answer;
    };
    auto& model = flow.make(config);
    ASSERT_TRUE(flow.startAndReachSummary());
    model.setStep(Step::verifying());
    model.verify();
    ASSERT_TRUE(flow.reach(Step::keepGoingGate()));
    model.setStep(Step::outcome());
    // Without earlier feedback, the answer returns false and moves on to the score step.
    EXPECT_FALSE(model.resolveOutcome("not_resolved"));
    EXPECT_FALSE(model.resolveOutcome("not_resolved")); // a double press
    EXPECT_EQ(model.step(), Step::nps());
    ASSERT_TRUE(model.goBack()); // and answered again
    EXPECT_FALSE(model.resolveOutcome("resolved"));
    EXPECT_EQ(reported, QStringList{"fixed:not_resolved"});

    Flow given;
    // Sets the product's feedback-submitted flag, so this model answers as one that has had
    // feedback before.
    given.ctx.userDefaults->set(true, npsKey());
    auto& second = given.make(given.scripted({{StageID::shellConfig, X, C::fixable}}));
    ASSERT_TRUE(given.startAndReachSummary());
    second.setStep(Step::outcome());
    // Here the first answer returns true and the step stays on outcome. A second answer returns
    // false, and the score card is never shown.
    EXPECT_TRUE(second.resolveOutcome("resolved"));
    EXPECT_EQ(second.step(), Step::outcome());
    EXPECT_FALSE(second.resolveOutcome("resolved"));
    EXPECT_FALSE(given.telemetry.names().contains("nps_shown"));
}

// "nps_shown" goes out once per process, whichever model shows the card first.
TEST(SetupFlowModel, ScoreCardShownOncePerProcess) {
    const auto* unit = ::testing::UnitTest::GetInstance();
    Flow flow;
    // Two models made one after the other on the same Flow each reach the score card through a
    // "resolved" answer.
    for (int i = 0; i < 2; ++i) {
        auto& model = flow.make(flow.scripted({{StageID::shellConfig, X, C::fixable}}));
        ASSERT_TRUE(flow.startAndReachSummary());
        model.setStep(Step::outcome());
        EXPECT_FALSE(model.resolveOutcome("resolved"));
    }
    // Run alone, this test is the first to show the card; in a whole run another may be.
    if (unit->test_to_run_count() == 1)
        EXPECT_EQ(flow.telemetry.count("nps_shown"), 1);
    else
        EXPECT_LE(flow.telemetry.count("nps_shown"), 1);
    // Asked after the card has been shown in this process, trackRecommendationCardShown reports
    // false.
    EXPECT_FALSE(trackRecommendationCardShown());
}

// A failed verification, or a passed one after a step that failed and was skipped, ends on a
// title that says so, with the sentence of what went unchecked, in every product.
TEST(SetupFlowModel, TheOutcomeAfterAFailedVerificationOrStepIsNotTitledReady) {
    const std::pair<ProductConfig, QString> products[] = {
        {cliProduct(), "Your command line isn't ready yet"},
        {brewProduct(), "Your Mac isn't ready yet"},
        {claudeProduct(), "Your Mac isn't ready for Claude Code yet"}};
    for (const auto& [product, title] : products)
        for (const bool stepFailed : {false, true}) {
            Flow flow;
            flow.script->verification = {"xcode-select: error: no developer tools were found",
                                         stepFailed, stepFailed ? 0 : 1};
            auto& model =
                flow.make(flow.scripted({{StageID::shellConfig, X, C::fixable}}, product));
            ASSERT_TRUE(flow.startAndReachSummary());
            if (stepFailed) {
                model.setStep(Step::stage("shell-config"));
                // Installs the step through the Flow's pending install, then ends it in failure
                // with the message that must later open the gate's body.
                ASSERT_TRUE(model.requestInstall(flow.install("shell-config")));
                model.finishStageAfterInstall(SetupActionOutcome::failure,
                                              "“shell-config” didn't finish.");
            }
            model.setStep(Step::verifying());
            model.verify();
            // Waits on the result, not on a step, because a pass and a failure lead to different
            // steps.
            ASSERT_TRUE(spinUntil([&] { return model.verifyResult().has_value(); }));
            if (stepFailed) { // passed: the gate comes first, says so too, and which step
                model.setStep(Step::keepGoingGate());
                EXPECT_EQ(SetupWorkflowCopy::pageCopy(model).headline, title);
                EXPECT_TRUE(SetupWorkflowCopy::pageCopy(model).body.startsWith(
                    "“shell-config” didn't finish.\n\n"));
            }
            model.setStep(Step::outcome());
            EXPECT_EQ(SetupWorkflowCopy::windowTitle(model), title);
            const auto page = SetupWorkflowCopy::outcomePage(model);
            EXPECT_EQ(page.title, title);
            // passed mirrors the check's own result, not the failed step.
            EXPECT_EQ(page.passed, stepFailed);
            // Re-run and Try again show only after a failed check: only then are they offered.
            EXPECT_EQ(page.explainer,
                      stepFailed ? QString() : model.plugins().spineCopy->someUnverifiedText());
        }
    // The check fails on the Command Line Tools the user skipped: the page says so.
    Flow flow;
    // The Command Line Tools step is optional and never installed before the check fails, so the
    // explainer starts with that skipped step instead of the generic text.
    flow.script->verification = {"xcode-select: error: no developer tools were found", false, 1};
    auto& model = flow.make(
        flow.scripted({{StageID::clt, X, C::fixable}, {StageID::shellConfig, X, C::fixable}}));
    ASSERT_TRUE(flow.startAndReachSummary());
    model.setStep(Step::verifying());
    model.verify();
    ASSERT_TRUE(flow.reach(Step::outcome()));
    EXPECT_TRUE(SetupWorkflowCopy::outcomePage(model).explainer.startsWith(
        "The Command Line Tools aren't installed: that step was skipped"));
}

// The checklist after a passed verification: only then, and in its four sections.
TEST(SetupFlowModel, OutcomeChecklistOnlyAfterAPassedVerification) {
    Flow flow;
    flow.script->verification = {"broken", false, 1};
    auto& model = flow.make(flow.scripted({{StageID::shellConfig, X, C::fixable}}));
    ASSERT_TRUE(flow.startAndReachSummary());
    model.setStep(Step::verifying());
    model.verify();
    ASSERT_TRUE(flow.reach(Step::outcome()));
    // The runner's call count is taken before building the audit, so the comparison below shows
    // that no command ran after a failed check.
    const int calls = flow.mac.runner()->calls().size();
    model.buildOutcomeAudit();
    // Waits for any background work from buildOutcomeAudit to finish before the checks below read
    // its result.
    ASSERT_TRUE(settleWorkers());
    EXPECT_TRUE(model.outcomeAudit().isEmpty());
    EXPECT_EQ(flow.mac.runner()->calls().size(), calls);
}

TEST(OutcomeChecklist, SectionsAndTheChecksThatDependOnOthers) {
    FixtureMac mac(FixtureMac::Kind::developerAppleSilicon);
    auto& runner = *mac.runner();
    // Each answer is matched on the exact shell string, including its redirection.
    runner.answerShell("xcode-select -p 2>&1", "/Library/Developer/CommandLineTools\n");
    // Blank lines and a trailing line around the version leave only the trimmed first non-empty
    // line in the item.
    runner.answerShell("git --version 2>&1", "\n  git version 2.39.5 (Apple Git-154)\nmore\n");
    // The version is read from the first line "Homebrew 4.4.2" into "Homebrew installed — version
    // 4.4.2".
    runner.answerShell("brew --version 2>&1", "Homebrew 4.4.2\nHomebrew/core\n");
    runner.answerShell("mise --version 2>&1", "2024.11.1 macos-arm64\n");
    runner.answerShell("uv --version 2>&1", "uv 0.5.1\n");
    runner.answerShell("mise which node 2>/dev/null", "/Users/dev/.local/share/mise/node\n");
    // Ruby's lookup exits 1, so no Ruby item appears in the Languages section.
    runner.answerShell("mise which ruby 2>/dev/null", "", 1);
    runner.answerShell("mise which cargo 2>/dev/null", "/Users/dev/.cargo/bin/cargo\n");
    runner.answerShell("/usr/libexec/java_home 2>/dev/null", "/Library/Java/Home\n");
    runner.answerShell(GitSetup::identityCheckCommand() + " && echo set", "set\n");
    runner.answerShell("gh auth status --hostname github.com 2>&1",
                       "github.com\n  ✓ Logged in to github.com account dev\n");
    // A folder holding a README counts as a project. AI-Simple-Project is a plain file and is not
    // listed.
    mac.fs()->createFile("/Users/dev/Documents/AI-Coding-Project/README.md", "# Coding");
    mac.fs()->createFile("/Users/dev/Documents/AI-Simple-Project", "not a project");
    auto profile = mac.profiler().profile();
    // The fixture's profile supplies the installed apps behind the editor and agent sections.
    const auto sections =
        SetupOutcome::collectOutcomeAudit(profile, runner, mac.fs(), usualPlaces());
    EXPECT_EQ(
        sections,
        (QList<OutcomeAuditSection>{
            {"Foundation",
             {"Command Line Tools installed", "git version 2.39.5 (Apple Git-154)",
              "Git name and email set", "Signed in to GitHub", "Homebrew installed — version 4.4.2",
              "Shell configuration in place", "mise installed for language version management"}},
            {"Editors & terminal", {"Warp installed", "Zed installed", "VS Code installed"}},
            {"AI agents",
             {"Claude Desktop installed (paid subscription required for Claude Code)",
              "Claude Code CLI installed (paid subscription required)", "ChatGPT Desktop installed",
              "Codex CLI installed"}},
            {"Languages",
             {"Python installed (with uv)", "JavaScript installed (with mise via Node)",
              "Rust installed (with mise via rustup)", "Java installed"}},
            {"Projects", {"Example project in Documents: AI-Coding-Project"}}}));

    // No Command Line Tools: no Git item though Git answers; no mise: no mise checks; an
    // unreadable Homebrew version; Warp found only as a terminal.
    FixtureMac bare(FixtureMac::Kind::newAppleSilicon);
    auto& r = *bare.runner();
    r.answerShell("git --version 2>&1", "git version 2.47.0\n");
    // A first line that is not the version line leaves the item with no version.
    r.answerShell("brew --version 2>&1", "Warning: something\nHomebrew 4.4.2\n");
    // mise exits 127, so the mise-based language checks are never run (asserted below).
    r.answerShell("mise --version 2>&1", "zsh:1: command not found: mise\n", 127);
    r.answerShell("mise which node 2>/dev/null", "/somewhere/node\n");
    SystemProfile warpOnly;
    warpOnly.terminals.warp = true;
    // An empty folder does not count as the example project.
    bare.fs()->createFolder("/Users/dev/Documents/AI-Simple-Project"); // empty: not the project
    EXPECT_EQ(SetupOutcome::collectOutcomeAudit(warpOnly, r, bare.fs(), usualPlaces()),
              (QList<OutcomeAuditSection>{{"Foundation", {"Homebrew installed"}},
                                          {"Editors & terminal", {"Warp installed"}}}));
    const QStringList scripts = r.shellScripts();
    // Without Command Line Tools, git is never asked, even though an answer was scripted for it.
    EXPECT_FALSE(scripts.contains("git --version 2>&1"));
    EXPECT_FALSE(scripts.contains("mise which node 2>/dev/null"));

    FixtureMac nothing(FixtureMac::Kind::newAppleSilicon);
    // Without a profile and with no scripted answers, every section is empty and the list is
    // empty.
    EXPECT_TRUE(SetupOutcome::collectOutcomeAudit(std::nullopt, *nothing.runner(), nothing.fs(),
                                                  usualPlaces())
                    .isEmpty());

    // A ~/.zprofile that sleeps holds every run: the checklist ends at its bound, and what it
    // could not learn is named as unknown, neither missing nor in place.
    FakeProcessRunner asleep;
    // Every command answers only after 4 seconds, well past the 300 ms bound passed below.
    FakeProcessRunner::Answer late;
    late.result = {0, "too late\n", {}};
    late.delay = std::chrono::seconds(4);
    asleep.setDefault(late);
    const auto start = std::chrono::steady_clock::now();
    // Only the first-level programs are named as unanswered. The git and mise-which checks depend
    // on them, so they are not attempted.
    EXPECT_EQ(SetupOutcome::collectOutcomeAudit(std::nullopt, asleep, nothing.fs(), usualPlaces(),
                                                {}, std::chrono::milliseconds(300)),
              (QList<OutcomeAuditSection>{
                  {"Unknown",
                   {unansweredSentence({"xcode-select", "brew", "mise", "uv", "java_home"})},
                   true}}));
    // Returning within 3 seconds, under the 4-second delay, shows that the bound stopped the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
