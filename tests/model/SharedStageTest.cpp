/*
 * Checks how the shared stage catalogue judges each domain. stageDiagnosis and stageRemediations
 * take a StageID, a SystemProfile of what was found installed and a SetupProbeBundle of probe
 * results, and return a headline, detail and classification plus the remediations to offer. A case
 * table walks domains through missing, present, refused, stale, unanswered and partly read inputs.
 * A second table pins the exact ready and fixable wording for the ten catalogue domains in
 * catalogue order. The last test requires stage IDs to parse only from their exact spelling and
 * SharedStage::of and find to agree with them.
 */
#include "model/stages/SharedStage.h"

#include <gtest/gtest.h>

using namespace tovr;
using namespace Qt::Literals::StringLiterals;
using Fix = SetupRemediation;
using Fixes = QList<SetupRemediation>;
using C = SetupDiagnosisClassification;

namespace {

// A Mac fresh out of the box: nothing found.
SystemProfile newMac() {
    // A default SystemProfile has nothing found and nothing unanswered, so each domain sees its
    // worst case.
    return {};
}

// A developer's Mac with Homebrew, VS Code and Claude Desktop.
SystemProfile developerMac() {
    // The Homebrew and command line tools paths are set along with two aiTooling flags, so domains
    // that look at them see a developer machine.
    SystemProfile profile;
    profile.homebrewPrefix = u"/opt/homebrew/bin/brew"_s;
    profile.xcodeCommandLineToolsPath = u"/Library/Developer/CommandLineTools"_s;
    profile.aiTooling.vsCode = true;
    profile.aiTooling.claudeCodeDesktop = true;
    return profile;
}

// The ten domains in the order verdictTexts() must list them; the verdict test checks both size
// and order against this list.
const QStringList catalogDomains{u"ai-claude"_s, u"codex"_s,      u"editor"_s,  u"shell-config"_s,
                                 u"languages"_s, u"agent-docs"_s, u"project"_s, u"skills"_s,
                                 u"mcp"_s,       u"git"_s};

// One row holds the domain's raw ID, the two inputs, and the expected headline, classification and
// remediations.
struct Case {
    QString domain;
    SystemProfile profile;
    SetupProbeBundle probes;
    QString headline;
    C classification;
    QList<Fix> fixes;
};

} // namespace

TEST(SharedStage, EachDomainJudgesAndOffersFixes) {
    const SetupProbeBundle none;
    // One bundle sets three probes at once, making shell-config, project and codex ready from a
    // single input.
    SetupProbeBundle configured;
    configured.shellConfigured = true;
    configured.projectExists = true;
    configured.companionToolPresent = true;
    SetupProbeBundle refused; // macOS did not allow a look into Documents
    refused.projectLookRefused = true;
    // docNeeded alone makes agent-docs fixable with documentEnvironment. docStale changes the
    // headline. docEdited keeps the staleness but clears the need, so the note is reported out of
    // date with nothing offered.
    SetupProbeBundle docNeeded;
    docNeeded.agentDocNeeded = true;
    SetupProbeBundle docStale = docNeeded; // a note of ours there no longer says what was found
    docStale.agentDocStale = true;
    SetupProbeBundle docEdited = docStale; // and the user edited it: theirs to change
    docEdited.agentDocNeeded = false;
    SetupProbeBundle gitDone;
    // Fully set up git: gh present, identity set, signed in, and git using gh's credentials.
    // noIdentity and pushAsksForPassword each clear one of these.
    gitDone.ghPresent = gitDone.gitIdentitySet = gitDone.ghAuthed = true;
    gitDone.gitUsesGhCredentials = true;
    SetupProbeBundle noIdentity = gitDone;
    noIdentity.gitIdentitySet = false;
    SetupProbeBundle pushAsksForPassword = gitDone; // signed in, git's helper is not gh's
    pushAsksForPassword.gitUsesGhCredentials = false;
    SetupProbeBundle keychainPushes; // no gh at all; git's own helper holds a credential
    keychainPushes.gitIdentitySet = keychainPushes.gitHasGitHubCredential = true;
    // Adds the CLI flag to the developer machine, so the ai-claude domain finds both of its tools.
    SystemProfile both = developerMac();
    both.aiTooling.claudeCodeCLI = true;
    // Only the desktop flag is set, and that alone makes codex ready.
    SystemProfile chatgpt;
    chatgpt.aiTooling.chatgptDesktop = true;
    SystemProfile bashLogin = newMac();
    bashLogin.shell = Shell::bash();
    SystemProfile silent = newMac(); // its programs did not answer: nothing known, none missing
    silent.unanswered = QStringList{u"xcode-select"_s, u"which"_s};
    SystemProfile silentChatgpt = chatgpt;
    silentChatgpt.unanswered = silent.unanswered;
    SetupProbeBundle hung; // these did not answer the product's probes in time
    hung.unansweredPrograms = QStringList{u"claude"_s, u"codex"_s, u"gh"_s};
    SetupProbeBundle partial; // read without ~/.zshrc: a tool only its PATH finds is unknown
    partial.loginShellPartial = true;
    // The tools' folders are untold too: the note, skills and MCP writers would change nothing.
    partial.loginShellUnread = u"Your ~/.zshrc starts another program."_s;
    // Needing the note, under a partly read shell, turns agent-docs from fixable to unknown with
    // nothing offered.
    partial.agentDocNeeded = true;
    SetupProbeBundle ended = noIdentity; // a start-up file ended the shell before git ran
    // Listing git among the programs the shell ended before makes the git verdict unknown, ahead
    // of the missing identity.
    ended.shellEndedPrograms = QStringList{u"git"_s};

    // On a new machine ai-claude offers both installs; the developer machine already has the
    // desktop flag, so only the CLI install is left. codex is ready whenever the chatgptDesktop
    // flag or companionToolPresent is set, even if which, codex or the shell went unanswered.
    // Otherwise an unanswered program makes the verdict unknown, with a headline naming it and
    // nothing offered. A refused look into Documents is unknown yet still offers the simple
    // project.
    const QList<Case> cases{
        {u"ai-claude"_s, newMac(), none, u"Install Claude"_s, C::fixable,
         Fixes{Fix::installClaudeDesktop(), Fix::installClaudeCLI()}},
        {u"ai-claude"_s, developerMac(), none, u"Install Claude"_s, C::fixable,
         Fixes{Fix::installClaudeCLI()}},
        {u"ai-claude"_s, both, none, u"Claude is installed"_s, C::ready, {}},
        {u"codex"_s, newMac(), none, u"Also install ChatGPT?"_s, C::fixable,
         Fixes{Fix::installCodexCLI(), Fix::installChatGPTDesktop()}},
        {u"codex"_s, newMac(), configured, u"You have OpenAI's coding tools"_s, C::ready, {}},
        {u"codex"_s, chatgpt, none, u"You have OpenAI's coding tools"_s, C::ready, {}},
        {u"clt"_s, silent, none, u"xcode-select didn't answer in time"_s, C::unknown, {}},
        {u"ai-claude"_s, silent, none, u"which didn't answer in time"_s, C::unknown, {}},
        {u"codex"_s, silent, none, u"which didn't answer in time"_s, C::unknown, {}},
        {u"codex"_s, silentChatgpt, none, u"You have OpenAI's coding tools"_s, C::ready, {}},
        {u"codex"_s, newMac(), hung, u"codex didn't answer in time"_s, C::unknown, {}},
        {u"codex"_s, chatgpt, hung, u"You have OpenAI's coding tools"_s, C::ready, {}},
        {u"git"_s, newMac(), hung, u"gh didn't answer in time"_s, C::unknown, {}},
        {u"claude-cli"_s, newMac(), hung, u"claude didn't answer in time"_s, C::unknown, {}},
        {u"codex"_s, newMac(), partial, u"Codex CLI wasn't found"_s, C::unknown, {}},
        {u"codex"_s, chatgpt, partial, u"You have OpenAI's coding tools"_s, C::ready, {}},
        {u"git"_s, newMac(), partial, u"GitHub CLI wasn't found"_s, C::unknown, {}},
        {u"editor"_s, newMac(), none, u"Install Zed, a better editor"_s, C::fixable,
         Fixes{Fix::installZed(), Fix::installVSCode()}},
        {u"editor"_s, developerMac(), none, u"You have an editor"_s, C::ready, {}},
        {u"shell-config"_s, newMac(), none, u"Shell configuration"_s, C::fixable,
         Fixes{Fix::configureShell()}},
        {u"shell-config"_s, newMac(), configured, u"Your shell is configured"_s, C::ready, {}},
        // zsh's files, configured, are not a configured shell for a bash login shell: what
        // is left is the user's to do.
        {u"shell-config"_s, bashLogin, configured, u"Shell configuration"_s, C::fixable, {}},
        {u"languages"_s, developerMac(), configured, u"Install programming languages"_s, C::fixable,
         Fixes{}},
        {u"agent-docs"_s, newMac(), none, u"Your AI agent is set up"_s, C::ready, {}},
        {u"agent-docs"_s, newMac(), docNeeded, u"Tell your AI agent how your Mac is set up"_s,
         C::fixable, Fixes{Fix::documentEnvironment()}},
        {u"agent-docs"_s, newMac(), docStale, u"Your AI agent's setup note is out of date"_s,
         C::fixable, Fixes{Fix::documentEnvironment()}},
        {u"agent-docs"_s, newMac(), docEdited, u"Your AI agent's setup note is out of date"_s,
         C::fixable, Fixes{}},
        {u"project"_s, newMac(), none, u"Set up a project"_s, C::fixable,
         Fixes{Fix::createProject(ProjectTemplate::simple)}},
        {u"project"_s, developerMac(), none, u"Set up a project"_s, C::fixable,
         Fixes{Fix::createProject(ProjectTemplate::simple),
               Fix::createProject(ProjectTemplate::coding)}},
        {u"project"_s, developerMac(), configured, u"Your project is set up"_s, C::ready, {}},
        {u"project"_s, newMac(), refused, u"macOS did not allow a look at Documents"_s, C::unknown,
         Fixes{Fix::createProject(ProjectTemplate::simple)}},
        {u"skills"_s, developerMac(), configured, u"Add SKILLS"_s, C::fixable, {}},
        {u"mcp"_s, developerMac(), configured, u"Add MCP servers"_s, C::fixable, {}},
        {u"mcp"_s, developerMac(), partial, u"Add MCP servers"_s, C::unknown, {}},
        {u"skills"_s, developerMac(), partial, u"Add SKILLS"_s, C::unknown, {}},
        {u"agent-docs"_s,
         newMac(),
         partial,
         u"Tell your AI agent how your Mac is set up"_s,
         C::unknown,
         {}},
        {u"git"_s, newMac(), ended, u"Your login shell ended before it answered"_s, C::unknown, {}},
        {u"git"_s, newMac(), none, u"Set up Git with GitHub"_s, C::fixable, {}},
        {u"git"_s, newMac(), noIdentity, u"Set up Git with GitHub"_s, C::fixable, {}},
        {u"git"_s, newMac(), pushAsksForPassword, u"Set up Git with GitHub"_s, C::fixable, {}},
        {u"git"_s, newMac(), gitDone, u"Git and GitHub are set up"_s, C::ready, {}},
        {u"git"_s, newMac(), keychainPushes, u"Git and GitHub are set up"_s, C::ready, {}},
    };
    // Each row is checked on both functions with the same inputs. A fixable row may still offer
    // nothing, as for languages, skills, mcp, git and an edited note, but its detail must never be
    // empty.
    for (const auto& c : cases) {
        SCOPED_TRACE((c.domain + u' ' + c.headline).toStdString());
        // fromRaw is dereferenced unchecked, so every domain string in the table must be a valid
        // raw StageID.
        const auto diagnosis = stageDiagnosis(*fromRaw<StageID>(c.domain), c.profile, c.probes);
        EXPECT_EQ(diagnosis.headline, c.headline);
        EXPECT_EQ(diagnosis.classification, c.classification);
        EXPECT_FALSE(diagnosis.detail.isEmpty());
        EXPECT_EQ(stageRemediations(*fromRaw<StageID>(c.domain), c.profile, c.probes), c.fixes);
    }
    // Nor is the Git section offered, whose every step runs in that shell.
    EXPECT_TRUE(shellEndedFor(StageID::git, ended));
    // Only git is listed as ended, so the mcp stage is not held back by it.
    EXPECT_FALSE(shellEndedFor(StageID::mcp, ended));
}

namespace {

// Expected wording for one domain: the ready headline and detail, then the fixable headline and
// detail.
struct Verdicts {
    QString domain;
    std::pair<QString, QString> ready; // empty: never ready
    std::pair<QString, QString> fixable;
};

// Built once on first call and returned by reference; rows follow the catalogDomains order.
const QList<Verdicts>& verdictTexts() {
    static const QList<Verdicts> rows{
        {u"ai-claude"_s,
         {u"Claude is installed"_s, u"You have Claude Desktop and the Claude Code CLI."_s},
         {u"Install Claude"_s,
          u"Claude Code is Anthropic's AI coding assistant — a desktop app and a terminal CLI. Install whichever you want; already-installed ones are grayed out."_s}},
        {u"codex"_s,
         {u"You have OpenAI's coding tools"_s, u"ChatGPT or the Codex CLI is already installed."_s},
         {u"Also install ChatGPT?"_s,
          u"ChatGPT is OpenAI's desktop app, with the Codex coding agent built in. Codex also runs in your terminal as a CLI."_s}},
        {u"editor"_s,
         {u"You have an editor"_s, u"A recommended editor is already installed."_s},
         {u"Install Zed, a better editor"_s,
          u"Based on what you have, we recommend Zed, a native and fast editor. VS Code is a slower alternative if you prefer it."_s}},
        {u"shell-config"_s,
         {u"Your shell is configured"_s,
          u"Your shell files already have the PATH, mise, and ~/.env setup we add."_s},
         {u"Shell configuration"_s,
          u"We'll configure your shell files so a new terminal finds your tools, and create ~/.env for your API keys."_s}},
        {u"languages"_s,
         {},
         {u"Install programming languages"_s,
          u"Pick the languages you want. This app also installs a version manager where it's advisable (uv for Python, mise for Node and Ruby and Rust)."_s}},
        {u"agent-docs"_s,
         {u"Your AI agent is set up"_s,
          u"Your agent's instructions already describe how your tools are configured."_s},
         {u"Tell your AI agent how your Mac is set up"_s,
          u"We'll add a short note to your agent's instructions (CLAUDE.md / AGENTS.md) describing how your tools are set up."_s}},
        {u"project"_s,
         {u"Your project is set up"_s, u"You already have an example project in ~/Documents."_s},
         {u"Set up a project"_s,
          u"Set up an example project, with CLAUDE.md and AGENTS.md files for guidance."_s}},
        {u"skills"_s,
         {},
         {u"Add SKILLS"_s,
          u"Skills add new capabilities to AI agents. Some skills are just instructions; some run code. Type '/' (slash) in AI chat to see available skills."_s}},
        {u"mcp"_s,
         {},
         {u"Add MCP servers"_s,
          u"MCP servers connect AI agents to services they can't reach on their own, such as web searches and macOS apps (some services need a sign-in). We set up the configuration so you don't get annoying errors."_s}},
        {u"git"_s,
         {u"Git and GitHub are set up"_s,
          u"Your name and email are configured and you're signed in to GitHub."_s},
         {u"Set up Git with GitHub"_s,
          u"Git is already on your Mac. We'll set your name and email for commits, then you can sign in to set up GitHub for use without password re-typing."_s}},
    };
    return rows;
}

} // namespace

TEST(SharedStage, EveryVerdictReadsAsWritten) {
    // everything sets every tool flag and allDone every probe that can make a domain ready.
    // nothingDone only needs the note, because without it agent-docs would read ready on a bare
    // machine.
    SystemProfile everything = developerMac();
    everything.aiTooling.claudeCodeCLI = everything.aiTooling.codexCLI = true;
    everything.aiTooling.zed = everything.aiTooling.chatgptDesktop = true;
    SetupProbeBundle allDone;
    allDone.companionToolPresent = allDone.shellConfigured = allDone.projectExists = true;
    allDone.ghPresent = allDone.gitIdentitySet = allDone.ghAuthed = true;
    allDone.gitUsesGhCredentials = true;
    SetupProbeBundle nothingDone;
    nothingDone.agentDocNeeded = true;

    // The two tables must line up one to one.
    ASSERT_EQ(verdictTexts().size(), catalogDomains.size());
    for (qsizetype i = 0; i < catalogDomains.size(); ++i) {
        const auto& row = verdictTexts()[i];
        SCOPED_TRACE(row.domain.toStdString());
        EXPECT_EQ(row.domain, catalogDomains[i]);
        const auto best = stageDiagnosis(*fromRaw<StageID>(row.domain), everything, allDone);
        const auto worst = stageDiagnosis(*fromRaw<StageID>(row.domain), newMac(), nothingDone);
        // A domain with no ready text can never become ready: its best-case verdict must equal its
        // worst-case one, which is the fixable text.
        if (!row.ready.first.isEmpty())
            EXPECT_EQ(best, (SetupDiagnosis{row.ready.first, row.ready.second, C::ready}));
        else
            EXPECT_EQ(best, worst); // never ready
        EXPECT_EQ(worst, (SetupDiagnosis{row.fixable.first, row.fixable.second, C::fixable}));
    }
}

TEST(SharedStage, AStageIsNamedByItsExactSpelling) {
    // Every StageID must round-trip through its raw text and map to the shared stage carrying the
    // same ID.
    for (const StageID id : allStageIDs) {
        EXPECT_EQ(fromRaw<StageID>(toRaw(id)), id);
        EXPECT_EQ(SharedStage::of(id).id, id);
    }
    // The raw ID is hyphenated, not the enumerator's camel case.
    EXPECT_EQ(toRaw(StageID::shellConfig), u"shell-config"_s);
    // find matches exact case and whitespace and returns nullptr for unknown or empty names.
    for (const auto& domain : {u"Git"_s, u"git "_s, u"nonsense"_s, QString()})
        EXPECT_EQ(SharedStage::find(domain), nullptr) << domain.toStdString();
}
