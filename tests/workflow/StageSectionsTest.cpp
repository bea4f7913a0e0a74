/*
 * Tests the per-stage parts of the workflow screen: StageBodyPresenter and the Git, Languages,
 * Cask, Project, Skills and MCP sections, each built over a SetupStageFixture's scope for a stage
 * it shows. The sections read the fixture's disk when readDisk() is called, not on every query,
 * and derive their rows, captions and fixes from it and from the shared selections. Installing
 * hands the model a PendingInstall, which the tests compare field by field: button, title,
 * remediations, flag, stage. Several tests also check the captions that name the user's own
 * startup files when the login shell moved them, read them only in part, or did not answer.
 */
#include "support/QtPrinting.h"
#include "support/SetupStageFixture.h"

#include "model/catalogues/ClaudeStageCatalog.h"
#include "products/cli/CliProductConfig.h"
#include "workflow/StageBodyPresenter.h"
#include "workflow/stages/CaskSection.h"
#include "workflow/stages/GitSection.h"
#include "workflow/stages/GroupedInstallSection.h"
#include "workflow/stages/LanguagesSection.h"
#include "workflow/stages/MCPSection.h"
#include "workflow/stages/ProjectSection.h"
#include "workflow/stages/SkillsSection.h"

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;
using Kind = FixtureMac::Kind;
using Pending = SetupFlowModel::PendingInstall;
using Button = Pending::SectionButton;
using Step = SetupFlowModel::Step;

namespace {

// Keeps the order of the fixes, so comparisons also check the order in which they would install.
QStringList ids(const QList<SetupRemediation>& fixes) {
    QStringList out;
    for (const auto& fix : fixes)
        out << fix.id();
    return out;
}

QStringList ids(const std::optional<Pending>& pending) {
    // The placeholder gives a readable failure when no install is pending.
    return pending ? ids(pending->remediations) : QStringList{"<no install>"};
}

} // namespace

// The banner while Homebrew is missing, the fixes once it is found, the offer counted once
// for a fix button and never for Skip after it.
TEST(StageBodyPresenter, BannerUntilHomebrewThenFixButtonsAndOneOfferEvent) {
    SetupStageFixture f(Kind::newAppleSilicon);
    f.show("warp");
    // On a new Mac there is no Homebrew, so the Warp body shows the banner and offers no fixes.
    StageBodyPresenter body(f.scope("warp"), f.mac.fs());
    body.readDisk();
    EXPECT_TRUE(body.showsBanner());
    EXPECT_TRUE(body.hasHomebrewStage());
    EXPECT_TRUE(body.fixes().isEmpty());

    StageBodyPresenter git(f.scope("git"), f.mac.fs());
    git.readDisk();
    EXPECT_FALSE(git.showsBanner()) << "Git does not install with Homebrew";

    f.mac.fs()->createExecutable("/usr/local/bin/brew");
    // Creating brew changes nothing until the disk is read again.
    EXPECT_TRUE(body.showsBanner()) << "the disk is read when built and after a re-probe";
    body.readDisk();
    EXPECT_FALSE(body.showsBanner());
    const auto fixes = body.fixes();
    ASSERT_EQ(ids(fixes), QStringList{"brew:warp"});

    body.installFix("brew:warp");
    // The button is the fix itself, and every offered fix is carried with it.
    EXPECT_EQ(f.model->pendingInstall(),
              (Pending{fixes[0], fixes[0].title(), fixes, false, StageID::warp}));
    f.model->finishStageAfterInstall(SetupActionOutcome::canceled);
    body.installFix("brew:warp");
    f.model->finishStageAfterInstall(SetupActionOutcome::canceled);
    // An id that is no longer among the fixes is ignored.
    body.installFix("brew:gone");
    EXPECT_FALSE(f.model->pendingInstall()) << "a fix no longer offered installs nothing";

    body.skip();
    EXPECT_NE(f.model->step(), Step::stage("warp"));
    const auto offers = f.telemetry.withName("offer_action");
    // Two fix presses and a Skip produce a single offer event, recorded with the action
    // "selected".
    ASSERT_EQ(offers.size(), 1);
    EXPECT_EQ(offers[0].value("action").toString(), "selected");

    // Homebrew no longer installs on an Intel Mac: its stage says so and installs nothing,
    // and a step that needs it offers no jump to an install that cannot work.
    SetupStageFixture intel(Kind::intelWithThreeJDKs);
    // Homebrew is removed from both the disk and the PATH, and the profile is re-read before a new
    // model is made.
    intel.mac.fs()->removeItem("/usr/local/bin/brew");
    intel.mac.noHomebrewOnPath();
    intel.ctx.profile->set(intel.mac.profiler().profile());
    intel.model = std::make_unique<SetupFlowModel>(cliProduct(), intel.ctx.context);
    intel.model->start();
    // Waits for the re-probed profile as well, so the Homebrew stage is checked on a Mac without a
    // prefix.
    ASSERT_TRUE(intel.waitFor([&] {
        return intel.model->step() == Step::diagnosisSummary() &&
               !intel.model->profile()->homebrewPrefix;
    }));
    const auto homebrew = intel.model->workflowStep("homebrew");
    ASSERT_TRUE(homebrew && homebrew->stage->actions().isEmpty());
    EXPECT_EQ(homebrew->stage->diagnosis().classification, SetupDiagnosisClassification::blocked);
    intel.show("warp");
    StageBodyPresenter onIntel(intel.scope("warp"), intel.mac.fs());
    onIntel.readDisk();
    EXPECT_TRUE(onIntel.showsBanner() && !onIntel.canInstallHomebrew());
    EXPECT_TRUE(onIntel.bannerText().contains("no longer installs on Intel Macs"));
    // On Intel the Homebrew-first jump does nothing, and the step stays on Warp.
    onIntel.installHomebrewFirst();
    EXPECT_EQ(intel.model->step(), Step::stage("warp"));
    intel.show("git"); // Git without Homebrew on Intel: the identity only, no dead jump
    GitSection gitOnIntel(intel.scope("git"), intel.mac.fs());
    gitOnIntel.readDisk();
    ASSERT_TRUE(gitOnIntel.waitsForHomebrew());
    EXPECT_FALSE(gitOnIntel.offersHomebrewFirst());
    EXPECT_TRUE(gitOnIntel.homebrewNote().contains("no longer installs on Intel Macs"));
    EXPECT_FALSE(gitOnIntel.homebrewNote().contains("install Homebrew first"));

    // Where the login shell was read in part, the tools' folders are untold: no section offers
    // servers or skills whose writers would change nothing.
    ToolLocations inPart;
    inPart.partial = true;
    // With no partial reading both sections are shown; with a partial one both are hidden.
    for (const auto& [locations, shown] : {std::pair{ToolLocations{}, true}, {inPart, false}}) {
        SetupStageFixture read(Kind::developerAppleSilicon, cliProduct(),
                               ToolLocationsSource::fixed(locations));
        for (const QString stage : {"mcp", "skills"}) {
            read.show(stage);
            StageBodyPresenter section(read.scope(stage), read.mac.fs());
            section.readDisk();
            EXPECT_EQ(section.showsSection(), shown) << stage.toStdString();
        }
    }
}

TEST(StageBodyPresenter, HomebrewFirstJumpsWithoutRecordingAndGroupTakesEveryFix) {
    ProductConfig grouped = cliProduct();
    // Warp is rendered as a grouped install with its own button id and title.
    grouped.spinePolicy.specialStages.insert(StageID::warp,
                                             SpineRenderPolicy::SpecialStageKind::groupedInstall(
                                                 "Install all", "all-warp", "install-all"));
    SetupStageFixture f(Kind::newAppleSilicon, grouped);
    f.show("warp");
    StageBodyPresenter body(f.scope("warp"), f.mac.fs());
    body.readDisk();
    // With no Homebrew yet, the jump lands on the Homebrew stage.
    body.installHomebrewFirst();
    EXPECT_EQ(f.model->step(), Step::stage("homebrew"));

    f.mac.fs()->createExecutable("/opt/homebrew/bin/brew");
    f.show("warp");
    body.readDisk();
    // The grouped section installs every fix under its own button and title, and records no offer
    // event.
    GroupedInstallSection(f.scope("warp"), {"Install all", "all-warp", "install-all"})
        .install(body.fixes());
    EXPECT_EQ(f.model->pendingInstall(),
              (Pending{Button{"all-warp"}, "Install all", body.fixes(), false, StageID::warp}));
    EXPECT_EQ(f.telemetry.count("offer_action"), 0);
}

TEST(StageBodyPresenter, CaptionIsThePolicysEvenWhenEmptyElseTheFixDetail) {
    SpineRenderPolicy policy;
    // A policy caption wins even when it is empty. A fix with no entry falls back to its detail.
    policy.remediationCaptions = {{"brew:warp", "Ours"}, {"brew:gh", ""}};
    EXPECT_EQ(StageBodyPresenter::caption(policy, SetupRemediation::installWarp()), "Ours");
    EXPECT_EQ(StageBodyPresenter::caption(policy, SetupRemediation::installGh()), "");
    EXPECT_EQ(StageBodyPresenter::caption(policy, SetupRemediation::installZed()),
              SetupRemediation::installZed().detail());

    // The files named are those the user's login shell moved elsewhere.
    SetupStageFixture f(Kind::newAppleSilicon, cliProduct(),
                        ToolLocationsSource::fixed({{{"ZDOTDIR", "/Users/dev/zsh"},
                                                     {"GIT_CONFIG_GLOBAL", "/Users/dev/d/git"}}}));
    f.show("shell-config");
    const StageBodyPresenter shell(f.scope("shell-config"), f.mac.fs());
    const auto fixes =
        QList{SetupRemediation::configureShell(), SetupRemediation::repairHomebrewPath()};
    // rows[0] is the shell setup and rows[1] is the Homebrew path repair, in the order the fixes
    // were given.
    auto rows = shell.fixRows(fixes);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].caption.startsWith("We'll set up `~/zsh/.zprofile` (PATH), "
                                           "`~/zsh/.zshrc` (aliases and completions)"))
        << rows[0].caption.toStdString();
    // No start-up file yet: the captions say they are created, not backed up.
    EXPECT_TRUE(rows[0].caption.endsWith(
        "(API keys). `~/zsh/.zprofile`, `~/zsh/.zshrc` and `~/.env` are new; nothing is "
        "overwritten."))
        << rows[0].caption.toStdString();
    EXPECT_TRUE(rows[1].caption.contains("`~/zsh/.zprofile` (creating it, as there is none) so"));
    // The text is rewritten to the moved path, and "backed up first" becomes "creating it" while
    // no such file exists.
    EXPECT_EQ(f.model->namingUsersFiles("We'll add it to ~/.zprofile (backed up first) and"),
              "We'll add it to ~/zsh/.zprofile (creating it, as there is none) and");
    // A backup that is not ours stays: the caption names the one the step makes.
    f.mac.fs()->createFile("/Users/dev/zsh/.zprofile", "export A=1\n");
    // An existing .bak that the step did not make is kept, so the step's backup is numbered
    // .bak.1.
    f.mac.fs()->createFile("/Users/dev/zsh/.zprofile.bak", "mine\n");
    f.mac.fs()->createFile(f.home() + "/.env", "");
    // Starting the model re-probes. The wait is on the caption changing because the re-probe
    // finishes on another thread.
    f.model->start();
    ASSERT_TRUE(f.waitFor([&] { return shell.fixRows(fixes)[1].caption != rows[1].caption; }));
    rows = shell.fixRows(fixes);
    EXPECT_TRUE(rows[0].caption.endsWith(
        "(API keys). `~/zsh/.zshrc` is new; `~/zsh/.zprofile` is backed up first, and nothing "
        "is overwritten."))
        << rows[0].caption.toStdString();
    EXPECT_TRUE(rows[1].caption.contains(
        "`~/zsh/.zprofile` (after backing it up to `~/zsh/.zprofile.bak.1`) so"));
    // Git's path follows GIT_CONFIG_GLOBAL, and the backup name keeps no number here.
    EXPECT_EQ(f.model->namingUsersFiles("saved to ~/.gitconfig; backed up to ~/.zprofile.bak"),
              "saved to ~/d/git; backed up to ~/zsh/.zprofile.bak");
    // A run that failed leaves the stage, and its captions are worked out again: here with a
    // folder where ~/.zshrc should be.
    f.mac.fs()->createFolder("/Users/dev/zsh/.zshrc");
    f.show("shell-config");
    ASSERT_TRUE(f.model->requestInstall({{}, "Set up my shell", {}, false, StageID::shellConfig}));
    // A failed run leaves the stage and makes its captions be worked out again from the disk.
    f.model->finishStageAfterInstall(SetupActionOutcome::failure);
    ASSERT_TRUE(f.waitFor([&] { return shell.fixRows(fixes)[0].caption != rows[0].caption; }));
    EXPECT_TRUE(shell.fixRows(fixes)[0].caption.endsWith(
        "(API keys). `~/zsh/.zshrc` is not a file it can read and is left as it is; "
        "`~/zsh/.zprofile` is backed up first, and nothing is overwritten."))
        << shell.fixRows(fixes)[0].caption.toStdString();

    // A login shell that did not answer: the usual file, and a sentence that says why.
    ToolLocations unanswered;
    unanswered.unanswered = true;
    SetupStageFixture silent(Kind::newAppleSilicon, cliProduct(),
                             ToolLocationsSource::fixed(unanswered));
    EXPECT_EQ(silent.model->namingUsersFiles("backed up to ~/.zprofile.bak."),
              "backed up to ~/.zprofile.bak. Your login shell didn't answer in time, so this "
              "names the usual file; your shell may read another.");
    // Text that names no startup file gets no sentence.
    EXPECT_EQ(silent.model->namingUsersFiles("Install Zed."), "Install Zed.");
    // One that ended early, where ~/.zshenv alone still told which ~/.zprofile is read.
    unanswered.silence = ToolLocations::Silence::endedEarly;
    // ~/.zshenv still gave the .zprofile location, so that path is named without the sentence.
    // .zshrc is unknown and gets the sentence that the shell ended early.
    unanswered.startupFiles = {{".zprofile", "/Users/dev/zsh/.zprofile"}};
    SetupStageFixture ended(Kind::newAppleSilicon, cliProduct(),
                            ToolLocationsSource::fixed(unanswered));
    EXPECT_EQ(ended.model->namingUsersFiles("backed up to ~/.zprofile.bak."),
              "backed up to ~/zsh/.zprofile.bak.");
    EXPECT_EQ(ended.model->namingUsersFiles("in ~/.zshrc."),
              "in ~/.zshrc. Your login shell ended before it answered, so this names the usual "
              "file; your shell may read another.");
}

// A language set up since the user ticked it is neither ticked, nor installed, nor counted
// for mise.
TEST(LanguagesSection, LanguagesAlreadySetUpLeaveTheChoiceAndTheMiseRule) {
    SetupStageFixture f(Kind::newAppleSilicon);
    // Python via uv and Node via nvm are already on disk.
    f.mac.fs()->createFolder(f.home() + "/.local/share/uv/python/cpython-3.12");
    f.mac.fs()->createFolder(f.home() + "/.nvm/versions/node/v20.1.0");
    f.show("languages");
    LanguagesSection section(f.scope("languages"), f.mac.fs());
    section.readDisk();
    f.selections.selectedLanguages = {TOVRLanguage::python, TOVRLanguage::rust};

    const auto rows = section.rows();
    ASSERT_EQ(rows.size(), qsizetype(allTOVRLanguages.size()));
    // Python is already set up, so it stays unticked and disabled even though it is selected.
    EXPECT_EQ(rows[0].note, QString("already set up (uv)"));
    EXPECT_FALSE(rows[0].enabled);
    EXPECT_FALSE(rows[0].ticked);
    EXPECT_TRUE(rows[1].noteWarns && rows[1].enabled);
    EXPECT_TRUE(rows[4].ticked);
    // With only Rust to install, rustup is chosen and mise is not.
    EXPECT_EQ(ids(section.fixes()), QStringList{SetupRemediation::installRustup().id()});

    section.setTicked(TOVRLanguage::rust, false);
    // Unticking Rust leaves only Python ticked, and Python needs nothing, so there is nothing to
    // install.
    EXPECT_FALSE(section.canInstall()) << "only Python is ticked, and it is set up";
    section.setTicked(TOVRLanguage::node, true);
    section.setTicked(TOVRLanguage::rust, true);
    const auto fixes = section.fixes();
    // With Node and Rust both ticked, the fixes switch to mise: mise first, then each language
    // through it.
    EXPECT_EQ(ids(fixes),
              ids({SetupRemediation::installMise(), SetupRemediation::installNodeViaMise(),
                   SetupRemediation::installRustViaMise()}));
    section.install();
    EXPECT_EQ(f.model->pendingInstall(),
              (Pending{{}, "Install languages", fixes, true, StageID::languages}));
}

TEST(CaskSection, SeedsOnceLaterFixReplacesAndOnlyTickedOfferedAppsInstall) {
    const auto atHome = SetupRemediation::createProject(ProjectTemplate::simple);
    const auto there = SetupRemediation::createProject(ProjectTemplate::simple, QString("/x"));
    // The two project fixes share an id, so the later one, at /x, is kept.
    const auto byID = CaskSection::offeredByID({atHome, there});
    ASSERT_EQ(byID.size(), 1);
    EXPECT_EQ(byID.first(), there);

    SetupStageFixture f;
    f.show("ai-claude");
    const auto desktop = SetupRemediation::installClaudeDesktop();
    const auto cli = SetupRemediation::installClaudeCLI();
    const CaskSection::Entry entry{"Install Claude",
                                   "ai-claude",
                                   {{"Claude Desktop", desktop.id(), "install-claude-desktop"},
                                    {"Claude Code CLI", cli.id(), "install-claude-cli"}}};
    const auto offered = CaskSection::offeredByID({desktop, cli, SetupRemediation::installZed()});
    CaskSection section(f.scope("ai-claude"), entry);
    section.seed(offered);
    // Seeding ticks every offered fix, including Zed, which is outside this entry.
    EXPECT_EQ(f.selections.selectedCasks, (QSet<QString>{desktop.id(), cli.id(), "brew:zed"}));

    section.setTicked(desktop.id(), false);
    CaskSection returned(f.scope("ai-claude"), entry);
    returned.seed(offered);
    EXPECT_FALSE(returned.rows(offered)[0].ticked) << "an untick survives a return";

    returned.setTicked(cli.id(), false);
    // Zed is still selected but is not in the entry, so the button stays disabled.
    EXPECT_FALSE(returned.canInstall(offered))
        << "a seeded fix outside the list must not enable a button that installs nothing";

    returned.setTicked(desktop.id(), true);
    returned.setTicked(cli.id(), true);
    const auto withoutCli = CaskSection::offeredByID({desktop});
    const auto rows = returned.rows(withoutCli);
    // The CLI is no longer offered, so its row is shown unticked and is left out of the chosen
    // fixes.
    EXPECT_FALSE(rows[1].offered || rows[1].ticked) << "an installed app is unticked";
    EXPECT_EQ(ids(returned.chosenFixes(withoutCli)), QStringList{desktop.id()});

    // Installing with the full offer carries both ticked apps under the entry's button.
    returned.install(offered);
    EXPECT_EQ(
        f.model->pendingInstall(),
        (Pending{Button{"ai-claude"}, "Install Claude", {desktop, cli}, true, StageID::aiClaude}));
}

TEST(ProjectSection, DocumentsTakesEveryTemplateAndAChosenFolderTheSimpleOne) {
    SetupStageFixture f;
    f.show("project");
    ProjectSection section(f.scope("project"), f.ctx.folderPicker, "Choose a folder to work in",
                           f.home() + "/Documents");
    const QList<SetupRemediation> fixes{SetupRemediation::installGh(),
                                        SetupRemediation::createProject(ProjectTemplate::coding)};

    section.chooseFolder();
    ASSERT_EQ(f.ctx.folderPicker->requests.size(), 1);
    EXPECT_EQ(f.ctx.folderPicker->requests[0].message, "Choose a folder to work in");
    // A cancelled picker leaves nothing pending.
    f.ctx.folderPicker->answer(std::nullopt);
    EXPECT_FALSE(f.model->pendingInstall());

    section.chooseFolder();
    f.ctx.folderPicker->answer(QString("/Users/dev/Work"));
    // A chosen folder gets only the simple template, placed at that folder.
    EXPECT_EQ(f.model->pendingInstall(),
              (Pending{Button{"project-choose"},
                       "Set up a project",
                       {SetupRemediation::createProject(ProjectTemplate::simple,
                                                        QString("/Users/dev/Work"))},
                       true,
                       StageID::project}));
    f.model->finishStageAfterInstall(SetupActionOutcome::canceled);

    section.chooseFolder();
    f.show("skills");
    // The answer arrives after the stage changed to skills, so it is dropped.
    f.ctx.folderPicker->answer(QString("/Users/dev/Late"));
    EXPECT_FALSE(f.model->pendingInstall()) << "an answer after the stage was left";

    f.show("project");
    section.installInDocuments(
        {SetupRemediation::createProject(ProjectTemplate::simple), fixes[0], fixes[1]});
    // Only the project templates are kept, in the order given; the GitHub fix is dropped.
    EXPECT_EQ(ids(f.model->pendingInstall()), (QStringList{"example:simple", "example:coding"}));
    EXPECT_TRUE(f.model->pendingInstall()->continuesPastFailure);
}

TEST(SkillsSection, RecommendedTickedOnceInstalledOnesNeverAdded) {
    SetupStageFixture f;
    // downloads-cleanup is already installed for all three agents.
    for (const char* agent : {".claude", ".codex", ".agents"})
        f.mac.fs()->createFile(f.home() + "/" + agent + "/skills/downloads-cleanup/SKILL.md");
    f.show("skills");
    SkillsSection section(f.scope("skills"), f.mac.fs(), f.mac.services().toolLocations);
    section.readDisk();
    section.seed();
    // Seeding ticks the recommended skills that are not yet installed.
    EXPECT_EQ(f.selections.selectedSkills, QSet<QString>{"avoid-ai-writing"});
    section.setTicked("avoid-ai-writing", false);

    SkillsSection returned(f.scope("skills"), f.mac.fs(), f.mac.services().toolLocations);
    returned.readDisk();
    returned.seed();
    const auto rows = returned.rows();
    ASSERT_EQ(rows.size(), ClaudeStageCatalog().skills(true).size());
    EXPECT_FALSE(rows[0].ticked) << "an untick survives a return";
    EXPECT_TRUE(rows[1].installed && rows[1].ticked);
    EXPECT_EQ(rows[1].caption, "Already installed");
    returned.setTicked("downloads-cleanup", true);
    // Ticking an installed skill adds nothing, so there is nothing to add.
    EXPECT_FALSE(returned.canAdd());

    returned.setTicked("skill-creator", true);
    returned.setTicked("avoid-ai-writing", true);
    returned.add();
    // Both ticked skills that are not installed are added, in list order, and a failure does not
    // stop the rest.
    EXPECT_EQ(ids(f.model->pendingInstall()),
              (QStringList{"skill:avoid-ai-writing", "skill:skill-creator"}));
    EXPECT_TRUE(f.model->pendingInstall()->continuesPastFailure);

    SetupStageFixture newMac(Kind::newAppleSilicon);
    SkillsSection beginner(newMac.scope("skills"), newMac.mac.fs(),
                           newMac.mac.services().toolLocations);
    // Without developer tools the list shrinks to the beginner's skills.
    EXPECT_EQ(beginner.listed().size(), ClaudeStageCatalog().skills(false).size())
        << "no developer-only skill on a beginner's Mac";
}

TEST(MCPSection, AddedServersLockedKeysOnlyForTickedKeyServersReadOnlyWhenAsked) {
    SetupStageFixture f;
    // This Mac has Codex too: a server is added when both agents have it.
    f.mac.fs()->createFile(f.home() + "/.claude.json", R"({"mcpServers":{"context7":{}}})");
    f.mac.fs()->createFile(f.home() + "/.codex/config.toml",
                           "[mcp_servers.context7]\nurl = \"u\"\n");
    f.show("mcp");
    MCPSection section(f.scope("mcp"), f.mac.fs(), f.mac.services().toolLocations);
    section.readDisk();

    auto rows = section.rows();
    ASSERT_EQ(rows.size(), ClaudeStageCatalog().mcpServers().size());
    EXPECT_EQ(rows[1].slug, "context7");
    EXPECT_TRUE(rows[1].added && rows[1].ticked);
    EXPECT_EQ(rows[1].caption, "Already added");
    EXPECT_FALSE(rows[1].disclosure);
    // The key field shows only once exa is ticked.
    EXPECT_FALSE(rows[0].showsKeyField);

    section.setTicked("exa", true);
    section.setTicked("notion", true);
    rows = section.rows();
    EXPECT_TRUE(rows[0].showsKeyField);
    EXPECT_FALSE(rows[2].showsKeyField) << "a server that signs in takes no key";

    // Copied with the white space and line end around it, the key goes without them.
    section.setAPIKey("exa", " key with spaces \r\n");
    auto fixes = section.fixes();
    ASSERT_EQ(fixes.size(), 2);
    // Spaces and the CR/LF around the key are trimmed, and interior spaces are kept.
    EXPECT_EQ(fixes[0].as<SetupRemediation::AddMCPServer>()->apiKey, QString("key with spaces"));
    EXPECT_FALSE(fixes[1].as<SetupRemediation::AddMCPServer>()->apiKey);
    section.setAPIKey("exa", "\n");
    // A key that trims to nothing counts as no key.
    EXPECT_FALSE(section.fixes()[0].as<SetupRemediation::AddMCPServer>()->apiKey);
    section.setAPIKey("exa", "k");
    section.setTicked("exa", false);
    // Unticking exa drops it, even though it has a key.
    EXPECT_EQ(ids(section.fixes()), QStringList{"mcp:notion"});

    f.mac.fs()->createFile(f.home() + "/.claude.json",
                           R"({"mcpServers":{"context7":{},"notion":{}}})");
    f.mac.fs()->createFile(f.home() + "/.codex/config.toml",
                           "mcp_servers.context7.url = \"u\"\nmcp_servers.notion.url = \"u\"\n");
    // The configs on disk now list notion too, but canAdd still reflects the last readDisk().
    EXPECT_TRUE(section.canAdd()) << "the configuration is read when asked, not per redraw";
    section.add();
    EXPECT_EQ(f.model->pendingInstall(),
              (Pending{{}, "Add MCP servers", section.fixes(), true, StageID::mcp}));
    section.readDisk();
    // After re-reading, every ticked server is added, so there is nothing left to add.
    EXPECT_FALSE(section.canAdd());
}

TEST(GitSection, TrimsSpacesAndTabsOnlyAndAsksOnlyForWhatIsMissing) {
    EXPECT_EQ(GitSection::trimmed(" \tAda Lovelace\t "), "Ada Lovelace");
    // Only spaces and tabs are trimmed; a newline stays.
    EXPECT_EQ(GitSection::trimmed("Ada\n"), "Ada\n");

    const SetupProbeBundle nothing;
    // A name that is blank after trimming blocks setup.
    EXPECT_FALSE(GitSection::canSetUp(nothing, " \t ", "ada@example.com", true));
    // The identity first: a GitHub CLI that cannot be installed leaves it saved.
    EXPECT_EQ(
        GitSection::fixes(nothing, "  Ada ", " ada@example.com", true),
        (QList<SetupRemediation>{SetupRemediation::configureGit("Ada", "ada@example.com"),
                                 SetupRemediation::installGh(), SetupRemediation::githubAuth()}));
    // Without Homebrew the GitHub CLI cannot come: only the identity, and only once typed.
    EXPECT_TRUE(GitSection::waitsForHomebrew(nothing, false));
    EXPECT_EQ(GitSection::fixes(nothing, "Ada", "ada@example.com", false),
              QList<SetupRemediation>{SetupRemediation::configureGit("Ada", "ada@example.com")});
    SetupProbeBundle named = nothing;
    named.gitIdentitySet = true;
    // With the identity set and no Homebrew, blank fields leave nothing to set up.
    EXPECT_FALSE(GitSection::canSetUp(named, "", "", false));
    EXPECT_TRUE(GitSection::canSetUp(named, "Ada", "ada@example.com", false));
    SetupProbeBundle partial = nothing; // a `gh` only ~/.zshrc's PATH finds is not installed again
    partial.loginShellPartial = true;
    SetupProbeBundle silent = nothing; // nor one that did not answer in time
    silent.unansweredPrograms = QStringList{"gh"};
    for (const auto& unseen : {partial, silent})
        EXPECT_EQ(GitSection::fixes(unseen, "", "", false),
                  QList<SetupRemediation>{SetupRemediation::githubAuth()});
    SetupProbeBundle identity;
    identity.gitIdentitySet = true;
    identity.ghPresent = true;
    EXPECT_TRUE(GitSection::canSetUp(identity, "", "", false));
    EXPECT_EQ(GitSection::fixes(identity, "", "", false),
              QList<SetupRemediation>{SetupRemediation::githubAuth()});
    // Signed in, yet an HTTPS push would ask for a password: the sign-in step sets git up.
    identity.ghAuthed = true;
    EXPECT_EQ(GitSection::fixes(identity, "", "", false),
              QList<SetupRemediation>{SetupRemediation::githubAuth()});
    identity.gitUsesGhCredentials = true;
    // Once git uses gh's credentials, no fix remains.
    EXPECT_TRUE(GitSection::fixes(identity, "", "", false).isEmpty());
    // git pushes through a helper of its own: the sign-in would only take GitHub from it.
    identity.ghAuthed = identity.gitUsesGhCredentials = false;
    identity.gitHasGitHubCredential = true;
    // A credential git already holds for GitHub also leaves nothing to do.
    EXPECT_TRUE(GitSection::fixes(identity, "", "", false).isEmpty());
    EXPECT_EQ(GitSection::identityNote(identity),
              "Your Git name and email are already set, and Git already signs in to GitHub.");

    SetupStageFixture f(Kind::newAppleSilicon);
    f.show("git");
    GitSection section(f.scope("git"), f.mac.fs());
    section.readDisk();
    section.setName(" Ada\t");
    section.setUp();
    // Without an email nothing is requested.
    EXPECT_FALSE(f.model->pendingInstall()) << "no e-mail yet";
    section.setEmail("ada@example.com ");
    section.setUp();
    // No Homebrew on this Mac: the identity alone is saved, in its own words.
    EXPECT_EQ(f.model->pendingInstall(),
              (Pending{{},
                       "Save your Git name and email",
                       {SetupRemediation::configureGit("Ada", "ada@example.com")},
                       false,
                       StageID::git}));
    EXPECT_TRUE(section.homebrewNote().endsWith("install Homebrew first to sign in, or skip."));
    EXPECT_TRUE(section.offersHomebrewFirst());
    // The selection keeps the raw text; only the fix's values are trimmed.
    EXPECT_EQ(f.selections.gitName, " Ada\t") << "the typed text is kept as typed";
}
