/*
 * Tests StagedAuditFlowModel through AuditHarness on fixture Macs, checking its phase, its current
 * stage and the events RecordedTelemetry captures. A heuristic entry on a Mac that doesn't look
 * like a developer's is gated into the simplified completion. Every other run walks the stages,
 * foundations then terminal, passes stages with nothing to offer, and ends at the final report.
 * The tests pin down ordering: the window's profile can carry the first stage, while audit_reached
 * and audit_gated wait for the fresh profile. A remediation's pending state and the refresh after
 * it hold the stage in place, and its buttons do nothing until the refresh is in.
 */
#include "shell/AuditTestSupport.h"

#include "diagnosis/SimplifiedCompletionModel.h"
#include "shell/FinalAuditReportModel.h"
#include "shell/Stage1Foundations.h"
#include "shell/Stage2Terminal.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;
using Phase = StagedAuditFlowModel::Phase;

namespace {

// Turns each audit_stage_outcome event into "stage_id=outcome", in recorded order, so a whole run
// compares in one check. A skipped foundations stage followed by a shown terminal stage gives
// {"stage_1_foundations=skipped_already_ok", "stage_2_terminal=rendered"}. With no such events the
// list is empty.
QStringList stageOutcomes(RecordedTelemetry& telemetry) {
    QStringList outcomes;
    for (const auto& e : telemetry.withName("audit_stage_outcome"))
        outcomes << e["stage_id"].toString() + "=" + e["outcome"].toString();
    return outcomes;
}

// Takes the profile by value and clears only homebrewPrefix, so the caller's profile is untouched;
// it gives the window a stale profile that the fresh one then contradicts.
SystemProfile withoutHomebrew(SystemProfile profile) {
    profile.homebrewPrefix.reset();
    return profile;
}

} // namespace

// Five Macs crossed with three entries make fifteen runs. In fixture mode the window's profile is
// the fixture's own, so the stage and the events are settled right after appear.
TEST(StagedAuditFlow, GatesOnlyTheHeuristicEntryOnANewcomersMacAndSkipsStagesWithNothingToOffer) {
    struct MacCase {
        const char* name;
        std::function<std::unique_ptr<FixtureMac>()> make;
        bool likelyDeveloper;
        // Also fixes the expected currentIndex as its size minus one, gated or not; the one gated
        // Mac here has a single outcome, so the gated index is 0.
        QStringList outcomes; // when not gated
    };
    // Returns a factory, so every run gets a fresh Mac and no run's changes reach the next.
    const auto fixture = [](FixtureMac::Kind kind) {
        return [kind] { return std::make_unique<FixtureMac>(kind); };
    };
    // On intelWithThreeJDKs the foundations stage is passed as already OK, so the terminal stage
    // is the one rendered, at index 1.
    const QList<MacCase> macs = {
        {"newAppleSilicon", fixture(FixtureMac::Kind::newAppleSilicon), false,
         QStringList{"stage_1_foundations=rendered"}},
        {"intelWithThreeJDKs", fixture(FixtureMac::Kind::intelWithThreeJDKs), true,
         QStringList{"stage_1_foundations=skipped_already_ok", "stage_2_terminal=rendered"}},
        {"developerAppleSilicon", fixture(FixtureMac::Kind::developerAppleSilicon), true,
         QStringList{"stage_1_foundations=rendered"}}, // macOS 14: two releases behind
        {"broken", fixture(FixtureMac::Kind::broken), true, {"stage_1_foundations=rendered"}},
        {"developerWithoutHomebrew", developerWithoutHomebrew, true,
         QStringList{"stage_1_foundations=rendered"}},
    };
    // Only the first field is set; this context goes with the nextStepCourse entry.
    const TOVRAuditContext course{"course", std::nullopt, std::nullopt};
    const QList<AuditContext> routes = {heuristicEntry(), entryOf(AuditEntry::buildIntent),
                                        entryOf(AuditEntry::nextStepCourse, course)};
    for (const auto& mac : macs) {
        for (const auto& route : routes) {
            // Names the Mac and the entry, so a failure shows which of the fifteen combinations
            // broke.
            SCOPED_TRACE(std::string(mac.name) + " " + toRaw(route.entry).toStdString());
            // A new recorder for each run, so that run's counts start from nothing.
            RecordedTelemetry telemetry;
            const auto fixtureMac = mac.make();
            AuditHarness audit(*fixtureMac, true, route, fixtureMac->profiler().profile());
            audit.appear();

            // Only the heuristic entry is ever gated, and only on a Mac that isn't a likely
            // developer's.
            const bool gated = route.entry == AuditEntry::heuristic && !mac.likelyDeveloper;
            EXPECT_EQ(audit.flow->phase(), gated ? Phase::simplifiedCompletion : Phase::stage);
            EXPECT_EQ(stageOutcomes(telemetry), gated ? QStringList{} : mac.outcomes);
            EXPECT_EQ(audit.flow->currentIndex(), int(mac.outcomes.size()) - 1);

            // Every run, gated or not, reports reaching the audit exactly once, tagged with the
            // entry's raw name.
            const auto reached = telemetry.withName("audit_reached");
            ASSERT_EQ(reached.size(), 1);
            EXPECT_EQ(reached[0]["entry"].toString(), toRaw(route.entry));
            // audit_gated is sent for the heuristic entry whichever way the gate goes, carrying
            // the likely_developer verdict, and never for the other entries.
            const auto gatedEvents = telemetry.withName("audit_gated");
            if (route.entry == AuditEntry::heuristic) {
                ASSERT_EQ(gatedEvents.size(), 1);
                EXPECT_EQ(gatedEvents[0]["likely_developer"].toBool(), mac.likelyDeveloper);
            } else {
                EXPECT_TRUE(gatedEvents.isEmpty());
            }
        }
    }
}

// The first block uses fixture mode with no window profile, so the flow can only wait and sends
// nothing. The second runs live with a window profile: a stage shows at once, but audit_reached
// and audit_gated come only with the fresh profile.
TEST(StagedAuditFlow, ReportsReachedOnlyWithAFreshProfileAndAStageAgainOnlyWhenShownAgain) {
    FixtureMac mac(FixtureMac::Kind::developerAppleSilicon);
    {
        RecordedTelemetry telemetry;
        // appearTask is called directly rather than appear(), so the test doesn't wait for a
        // profile that never comes.
        AuditHarness waiting(mac, true, heuristicEntry(), std::nullopt);
        waiting.flow->appearTask();
        EXPECT_EQ(waiting.flow->phase(), Phase::waitingForProfile);
        EXPECT_TRUE(telemetry.names().isEmpty());
    }
    RecordedTelemetry telemetry;
    AuditHarness audit(mac, false, heuristicEntry(), mac.expectedProfile());
    audit.flow->appearTask();
    // The window's profile carries the screen until the fresh one is in.
    EXPECT_EQ(audit.flow->phase(), Phase::stage);
    // Only the shown stage has been reported; reached and gated are still held back for the fresh
    // profile.
    EXPECT_EQ(telemetry.names(), QStringList{"audit_stage_outcome"});
    ASSERT_TRUE(waitFor([&] { return audit.flow->freshProfile().has_value(); }));
    EXPECT_EQ(telemetry.names(),
              (QStringList{"audit_stage_outcome", "audit_reached", "audit_gated"}));
    const auto reached = telemetry.withName("audit_reached")[0];
    // The counts the developerAppleSilicon fixture is expected to yield: nine AI tools and three
    // terminals.
    EXPECT_EQ(reached["ai_tool_count"].toInt(), 9);
    EXPECT_EQ(reached["terminals"].toArray().size(), 3);

    // Back on screen (a pushed screen popped): the audit stage is shown again; nothing else.
    audit.flow->appearTask();
    // The second appearance repeats only the stage outcome; reached and gated stay at one each.
    EXPECT_EQ(telemetry.count("audit_stage_outcome"), 2);
    EXPECT_EQ(telemetry.count("audit_reached"), 1);
    EXPECT_EQ(telemetry.count("audit_gated"), 1);
}

// The stale profile shows the Homebrew block, so foundations is rendered. The fresh profile turns
// it into a skip, and the flow moves on to the terminal stage without recording a second outcome
// for foundations.
TEST(StagedAuditFlow, PassesAStageWhoseOutcomeTurnsIntoASkipAfterItWasShown) {
    // The window's profile lacks Homebrew; the fresh one finds it.
    FixtureMac mac(FixtureMac::Kind::intelWithThreeJDKs);
    RecordedTelemetry telemetry;
    AuditHarness audit(mac, false, entryOf(AuditEntry::buildIntent),
                       withoutHomebrew(mac.expectedProfile()));
    // Called directly, so the stage can be checked before the fresh profile lands.
    audit.flow->appearTask();
    EXPECT_EQ(audit.flow->currentStage(), audit.flow->foundations());
    EXPECT_TRUE(audit.flow->isStageRendered());

    ASSERT_TRUE(waitFor([&] { return audit.flow->freshProfile().has_value(); }));
    EXPECT_EQ(audit.flow->currentStage(), audit.flow->terminal());
    EXPECT_EQ(stageOutcomes(telemetry),
              (QStringList{"stage_1_foundations=rendered", "stage_2_terminal=rendered"}));
}

TEST(StagedAuditFlow, AfterAnInstallTheStageWaitsForTheRefreshIgnoresItsButtonsAndAdvancesOnce) {
    auto mac = developerWithoutHomebrew();
    RecordedTelemetry telemetry;
    // Live mode with no window profile, so appear() waits for the fresh profile before any stage
    // exists.
    AuditHarness audit(*mac, false, heuristicEntry(), std::nullopt);
    audit.appear();
    auto* stage1 = audit.flow->foundations();
    ASSERT_EQ(audit.flow->currentStage(), stage1);
    // With brew removed, the tool block Stage1Foundations picks from the profile is the Homebrew
    // one.
    EXPECT_EQ(Stage1Foundations::blocks(stage1->profile()).tool,
              Stage1Foundations::ToolBlock::homebrew);

    // Sets the pending remediation and sends one remediation_applied event whose id and method are
    // both "homebrew".
    stage1->installHomebrew();
    EXPECT_EQ(stage1->pendingRemediation(), Remediation::installHomebrew());
    const auto applied = telemetry.withName("remediation_applied");
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0]["remediation_id"].toString(), "homebrew");
    EXPECT_EQ(applied[0]["method"].toString(), "homebrew");

    installHomebrewOn(*mac);
    // A successful finish clears the pending remediation and starts a refresh of the profile.
    stage1->finishRemediation(RemediationOutcome::success("Homebrew installed."));
    stage1->finishRemediation(
        RemediationOutcome::success("Homebrew installed.")); // a second report does nothing
    EXPECT_TRUE(stage1->isRefreshing());
    EXPECT_FALSE(stage1->pendingRemediation());
    // Every button of the audit stage is dead until the refresh is in.
    stage1->installHomebrew();
    // Each of these three calls lands while isRefreshing is true; none sets a remediation or moves
    // the index, as the next two checks show.
    stage1->maybeLater();
    stage1->continueOn();
    EXPECT_FALSE(stage1->pendingRemediation());
    EXPECT_EQ(audit.flow->currentIndex(), 0);

    // The fresh profile turns the Intel audit stage into a skip, and the install's own advance
    // is then stale: the terminal audit stage is shown, not passed.
    ASSERT_TRUE(waitFor([&] { return !stage1->isRefreshing(); }));
    EXPECT_EQ(audit.flow->currentStage(), audit.flow->terminal());
    EXPECT_TRUE(audit.flow->freshProfile()->hasHomebrew());
    // With Homebrew found, the terminal offer installs through brew alone rather than the
    // Homebrew-then-terminal remediation.
    EXPECT_EQ(Stage2Terminal::warpInstall(audit.flow->terminal()->profile()),
              Remediation::installWarpViaBrew("warp"));
    // One event means the dead install button sent nothing; zero user skips means the dead "maybe
    // later" sent nothing either.
    EXPECT_EQ(telemetry.count("remediation_applied"), 1);
    EXPECT_EQ(telemetry.count("audit_stage_skipped_by_user"), 0);
    EXPECT_EQ(stageOutcomes(telemetry),
              (QStringList{"stage_1_foundations=rendered", "stage_2_terminal=rendered"}));
}

// The developer's window profile passes the gate and shows the terminal stage. The newcomer's
// fresh profile would gate the heuristic entry, but the open remediation holds both the phase and
// the stage until the dialog finishes.
TEST(StagedAuditFlow, SwitchesNeitherGateNorStageWhileADialogIsOpen) {
    // The window's profile is a developer's; the fresh one, arriving under the dialog, is not.
    FixtureMac newcomer(FixtureMac::Kind::newAppleSilicon);
    FixtureMac developer(FixtureMac::Kind::intelWithThreeJDKs);
    AuditHarness audit(newcomer, false, heuristicEntry(), developer.expectedProfile());
    audit.flow->appearTask();
    auto* stage2 = audit.flow->terminal();
    ASSERT_EQ(audit.flow->currentStage(), stage2);
    stage2->installWarp();
    ASSERT_EQ(stage2->pendingRemediation(), Remediation::installWarpViaBrew("warp"));

    ASSERT_TRUE(waitFor([&] { return audit.flow->freshProfile().has_value(); }));
    EXPECT_EQ(audit.flow->phase(), Phase::stage);
    EXPECT_EQ(audit.flow->currentStage(), stage2);
    // The stage keeps the window's profile while the dialog is open.
    EXPECT_EQ(stage2->profile(), developer.expectedProfile());

    // Once the dialog ends, even canceled, the fresh profile's gate decision takes effect.
    stage2->finishRemediation(RemediationOutcome::canceled());
    EXPECT_EQ(audit.flow->phase(), Phase::simplifiedCompletion);
}

// Fixture mode with the Mac's own profile and a buildIntent entry, so the flow is never gated. A
// second and a third harness on the same Mac share this recorder, so the counts later in the test
// add up across all three.
TEST(StagedAuditFlow, StageButtonsSendTheirEventsAndMoveOnAsEachSays) {
    auto mac = developerWithoutHomebrew();
    RecordedTelemetry telemetry;
    const auto profile = mac->profiler().profile();
    AuditHarness audit(*mac, true, entryOf(AuditEntry::buildIntent), profile);
    audit.flow->appearTask();
    auto* stage1 = audit.flow->foundations();
    const auto urls = ProductConfig::current().urls;

    stage1->openCommandLineToolsArticle();
    stage1->openMacOSUpgradeGuide();
    stage1->installHomebrew();
    // A canceled remediation leaves the flow at index 0.
    stage1->finishRemediation(RemediationOutcome::canceled()); // the audit stage stays
    EXPECT_EQ(audit.flow->currentIndex(), 0);
    // continueOn advances the flow without sending an event.
    stage1->continueOn(); // sends nothing
    EXPECT_EQ(audit.flow->currentIndex(), 1);
    // A stage that is no longer current ignores its buttons, so the index stays at 1.
    stage1->continueOn(); // no longer on screen
    EXPECT_EQ(audit.flow->currentIndex(), 1);
    EXPECT_EQ(audit.screen.urlOpener->opened,
              (QList<QUrl>{urls.commandLineTools, urls.macosUpgrade}));
    // Each outbound link sends one audit_outbound_clicked event, carrying a tool name and the URL
    // it opened.
    const auto outbound = telemetry.withName("audit_outbound_clicked");
    ASSERT_EQ(outbound.size(), 2);
    EXPECT_EQ(outbound[0]["tool"].toString(), "Xcode CLT install guide");
    EXPECT_EQ(outbound[0]["url"].toString(), urls.commandLineTools.toString());
    EXPECT_EQ(outbound[1]["tool"].toString(), "macOS upgrade guide");
    // continueOn doesn't count as a user skip.
    EXPECT_EQ(telemetry.count("audit_stage_skipped_by_user"), 0);

    auto* stage2 = audit.flow->terminal();
    stage2->installWarp(); // no Homebrew here: it comes first
    EXPECT_EQ(stage2->pendingRemediation(), Remediation::installHomebrewThenWarp("warp"));
    // Even a failed install moves the flow on to the final report.
    stage2->finishRemediation(RemediationOutcome::failure("Install failed (exit code 1)."));
    EXPECT_EQ(audit.flow->phase(), Phase::finalReport);
    // Index 1, because the earlier installHomebrew sent the first remediation_applied event.
    EXPECT_EQ(telemetry.withName("remediation_applied")[1]["remediation_id"].toString(),
              "homebrew+warp:warp");

    // "Maybe later" in both audit stages, and "Learn more" ending audit stage 2.
    AuditHarness again(*mac, true, entryOf(AuditEntry::buildIntent), profile);
    again.flow->appearTask();
    again.flow->foundations()->maybeLater();
    // learnMore opens the affiliate URL, sends the last outbound event and ends the flow at the
    // report without a user skip.
    again.flow->terminal()->learnMore();
    EXPECT_EQ(again.flow->phase(), Phase::finalReport);
    EXPECT_EQ(again.screen.urlOpener->opened, QList<QUrl>{urls.warpAffiliate});
    EXPECT_EQ(telemetry.withName("audit_outbound_clicked").last()["tool"].toString(), "Warp");
    AuditHarness third(*mac, true, entryOf(AuditEntry::buildIntent), profile);
    third.flow->appearTask();
    third.flow->foundations()->maybeLater();
    third.flow->terminal()->maybeLater();
    // Foundations was put off twice, by the second and third harnesses, and the terminal stage
    // once, by the third; learnMore added none.
    QStringList skipped;
    for (const auto& e : telemetry.withName("audit_stage_skipped_by_user"))
        skipped << e["stage_id"].toString();
    EXPECT_EQ(skipped,
              (QStringList{"stage_1_foundations", "stage_1_foundations", "stage_2_terminal"}));
}

TEST(StagedAuditFlow, RoutesOnFromTheReportAndTheShortCompletion) {
    FixtureMac mac(FixtureMac::Kind::newAppleSilicon);
    // Builds a harness whose context carries `then` as its route, starts from a path of
    // [nextStep], follows the route and returns the resulting path.
    const auto routeAfter = [&](std::optional<OfferRoute> then) {
        AuditHarness audit(mac, true,
                           entryOf(AuditEntry::nextStepBuildSoftware,
                                   TOVRAuditContext{"build_software", "school", then}),
                           mac.expectedProfile());
        audit.screen.navigation->setPath({Screen::nextStep()});
        audit.flow->followThenRoute();
        return audit.screen.navigation->path();
    };
    // No route, or a route back to an audit, empties the path.
    EXPECT_EQ(routeAfter(std::nullopt), QList<Screen>{});
    EXPECT_EQ(routeAfter(OfferRoute::audit(OfferRoute::guidedHelpWTP())), QList<Screen>{});
    // Content, guided-help and AI-coding routes push their offer screen after nextStep.
    EXPECT_EQ(routeAfter(OfferRoute::content("course-1")),
              (QList<Screen>{Screen::nextStep(), Screen::contentOffer("course-1")}));
    EXPECT_EQ(routeAfter(OfferRoute::guidedHelpWTP()),
              (QList<Screen>{Screen::nextStep(), Screen::guidedHelpOffer()}));
    EXPECT_EQ(routeAfter(OfferRoute::aiCodingInterest()),
              (QList<Screen>{Screen::nextStep(), Screen::aiCodingOffer()}));
}

// The Java route's journey on a likely developer without Homebrew, with real profiling
// through the fixture: the diagnosis continues to the audit, Homebrew is installed, the
// terminal offer is put off and the report shows the Mac as it now is.
TEST(StagedAuditFlowJourney, InstallsHomebrewThenShowsTheTerminalOfferAndTheReport) {
    // A live run that starts from the window's profile. The path [diagnose, audit] lets finish()
    // be checked for emptying it.
    auto mac = developerWithoutHomebrew();
    RecordedTelemetry telemetry;
    AuditHarness audit(*mac, false, heuristicEntry(), mac->profiler().profile());
    audit.screen.navigation->setPath({Screen::diagnose(), Screen::audit(heuristicEntry())});
    audit.appear();
    ASSERT_EQ(audit.flow->currentStage(), audit.flow->foundations());

    audit.flow->foundations()->installHomebrew();
    installHomebrewOn(*mac);
    audit.flow->foundations()->finishRemediation(
        RemediationOutcome::success("Homebrew installed."));
    // The terminal stage appears only after the refresh that follows the install.
    ASSERT_TRUE(waitFor([&] { return audit.flow->currentStage() == audit.flow->terminal(); }));
    audit.flow->terminal()->maybeLater();
    ASSERT_EQ(audit.flow->phase(), Phase::finalReport);

    auto* report = audit.flow->finalReport();
    // The report is read after its own appearTask, so row 1 shows the Mac as it is after the
    // install.
    report->appearTask();
    EXPECT_EQ(report->rows()[1].label, "Homebrew installed");
    report->finish();
    EXPECT_TRUE(audit.screen.navigation->path().isEmpty());
    // The second audit_stage_outcome belongs to the terminal stage; passing foundations after the
    // refresh adds no outcome of its own.
    EXPECT_EQ(telemetry.names(), (QStringList{"audit_stage_outcome", "audit_reached", "audit_gated",
                                              "remediation_applied", "audit_stage_outcome",
                                              "audit_stage_skipped_by_user"}));
}

// The gate's other road: a newcomer's Mac gets the short completion, whose opt-in opens the
// full audit, which never gates.
TEST(StagedAuditFlowJourney, GatedNewcomerOptsIntoTheFullAudit) {
    FixtureMac mac(FixtureMac::Kind::newAppleSilicon);
    RecordedTelemetry telemetry;
    // The noErrorsFound surface decides which build-intent prompt the short completion shows and
    // which surface opting in reports.
    AuditHarness audit(mac, false, heuristicEntry(BuildIntentSurface::noErrorsFound), std::nullopt);
    audit.screen.navigation->setPath({Screen::diagnose(), Screen::audit(heuristicEntry())});
    audit.appear();
    ASSERT_EQ(audit.flow->phase(), Phase::simplifiedCompletion);
    auto* completion = audit.flow->simplifiedCompletion();
    EXPECT_TRUE(completion->showsBuildIntentPrompt());
    completion->buildIntentPromptAppeared();
    // Opting in pushes a third screen, an audit with the buildIntent entry, onto [diagnose,
    // audit].
    completion->optIn();
    const auto path = audit.screen.navigation->path();
    ASSERT_EQ(path.size(), 3);
    const auto* pushed = path.last().as<Screen::Audit>();
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->context, entryOf(AuditEntry::buildIntent));
    EXPECT_EQ(telemetry.withName("build_intent_opted_in")[0]["surface"].toString(),
              "no_errors_found");

    // Built on the same screen context, so its events land in the same recorder.
    StagedAuditFlowModel full(audit.screen.context, pushed->context);
    full.appearTask();
    ASSERT_TRUE(waitFor([&] { return full.freshProfile().has_value(); }));
    EXPECT_EQ(full.phase(), Phase::stage);
    EXPECT_EQ(telemetry.withName("audit_reached").last()["entry"].toString(), "build_intent");
    // The buildIntent entry is never gated, so audit_gated stays at the one sent by the heuristic
    // run.
    EXPECT_EQ(telemetry.count("audit_gated"), 1);
}
