/*
 * Tests for the writer of the agents' setup note. Each test builds a sandboxed home and creates
 * the folders, apps and executables that make agents and tools detectable. It then calls
 * document(), isNeeded() or noteState() on an AgentEnvDoc and checks both the WriterReport and the
 * bytes and modes left on disk. Expected contents are built from render()'s own output, so most
 * tests do not depend on its wording. render() is checked on its own, as text made from the
 * detected tools and owners, against PATH and JAVA_HOME setups that differ only in order.
 */
#include "services/AgentEnvDoc.h"
#include "support/CreationModes.h"
#include "support/FailingFileSystem.h"
#include "support/SandboxFileSystem.h"

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

namespace {

const QString kHome = "/Users/dev";
// The two note paths the writer targets under kHome. kClaudeLabel is the exact label the reports
// use for the first of them.
const QString kClaudeMd = kHome + "/.claude/CLAUDE.md";
const QString kAgentsMd = kHome + "/.codex/AGENTS.md";
const QString kClaudeLabel = "Claude (~/.claude/CLAUDE.md)";

} // namespace

TEST(AgentEnvDocWriter, AppendsOnceAfterABackupAndLeavesTheNoteAloneAfterwards) {
    auto fs = std::make_shared<SandboxFileSystem>(kHome);
    fs->createFolder(kHome + "/.claude");
    // Only the .claude folder exists and nothing marks the second agent, so the report has a
    // single line and a single note is written.
    fs->createExecutable("/opt/homebrew/bin/brew");
    const AgentEnvDoc doc{fs, usualPlaces()};
    const QString section = AgentEnvDoc::render(doc.detectTools());

    EXPECT_EQ(doc.document(),
              (WriterReport{{"Documented your setup for " + kClaudeLabel + "."}, true}));
    // A new note is the rendered section plus one trailing newline. With no earlier file there is
    // nothing to back up, so no .bak appears.
    EXPECT_EQ(fs->contents(kClaudeMd), (section + "\n").toUtf8());
    EXPECT_FALSE(fs->fileExists(kClaudeMd + ".bak"));
    EXPECT_FALSE(doc.isNeeded());

    // The user edits below the marker: the note still counts as there.
    fs->createFile(kClaudeMd, fs->contents(kClaudeMd) + "- my own line\n");
    // Holds the file with the user's extra line after the section. The second document() must find
    // the marker, report success, and leave exactly these bytes.
    const QByteArray edited = fs->contents(kClaudeMd);
    EXPECT_EQ(
        doc.document(),
        (WriterReport{{kClaudeLabel + " already documents the setup — nothing to do."}, true}));
    EXPECT_EQ(fs->contents(kClaudeMd), edited);
}

TEST(AgentEnvDocWriter, KeepsTheUsersLinesWhateverTheirEnding) {
    // Both endings are tried. "# Mine\nline" gets "\n\n" before the section, so one blank line
    // separates them. "# Mine\nline\n" already ends its line and needs only "\n". Either way the
    // .bak holds the file exactly as it was.
    for (const QByteArray& mine : {QByteArray("# Mine\nline"), QByteArray("# Mine\nline\n")}) {
        auto fs = std::make_shared<SandboxFileSystem>(kHome);
        fs->createFile(kClaudeMd, mine);
        const AgentEnvDoc doc{fs, usualPlaces()};
        ASSERT_TRUE(doc.document().ok);
        const QByteArray separator = mine.endsWith('\n') ? "\n" : "\n\n";
        EXPECT_EQ(fs->contents(kClaudeMd),
                  mine + separator + AgentEnvDoc::render(doc.detectTools()).toUtf8() + "\n");
        EXPECT_EQ(fs->contents(kClaudeMd + ".bak"), mine);
    }
}

// An agent loads its note as instructions: what we create is writable by its owner alone,
// whatever the umask (000 here); a note the user has keeps the mode they gave it.
TEST(AgentEnvDocWriter, NotesAndBackupsAreBornWritableByTheOwnerAlone) {
    auto fs = std::make_shared<SandboxFileSystem>(kHome);
    // The existing note is 0660. Its backup is expected at 0640: group write is cleared and the
    // owner alone can write. The note itself keeps 0660.
    fs->createFile(kClaudeMd, "# Mine: token ghp_mine\n", 0660);
    // The app bundle's Info.plist makes the second agent count as present, so its folder (0755)
    // and note (0644) are created as well.
    fs->createFile("/Applications/ChatGPT.app/Contents/Info.plist");
    CreationModes modes(*fs);
    ASSERT_TRUE(AgentEnvDoc(fs, usualPlaces()).document().ok);
    EXPECT_EQ(modes.of(kClaudeMd + ".bak"), QList<int>{0640});
    // modes.of gives the mode a path was created with. attributesOfItem gives the mode afterwards,
    // so both are checked to rule out a file that was created open and tightened later.
    EXPECT_EQ(fs->attributesOfItem(kClaudeMd + ".bak").posixPermissions, 0640);
    EXPECT_EQ(fs->attributesOfItem(kClaudeMd).posixPermissions, 0660);
    EXPECT_EQ(modes.of(kHome + "/.codex"), QList<int>{0755});
    EXPECT_EQ(modes.of(kAgentsMd), QList<int>{0644});
}

TEST(AgentEnvDocWriter, AFileThatCannotBeReadIsNeverReplaced) {
    auto fs = std::make_shared<SandboxFileSystem>(kHome);
    // 0xE9 followed by a space is not valid UTF-8, so the note cannot be read as text.
    const QByteArray latin1 = "# Notes for caf\xe9 work\n";
    fs->createFile(kClaudeMd, latin1);
    fs->createFile("/Applications/ChatGPT.app/Contents/Info.plist");
    const AgentEnvDoc doc{fs, usualPlaces()};
    EXPECT_TRUE(doc.isNeeded()); // read as empty, so the note counts as missing

    // The run continues past the failing agent. Line one is the error for the first note and line
    // two the success for the second, but ok is false overall. The unreadable file is neither
    // backed up nor rewritten.
    const auto report = doc.document();
    EXPECT_FALSE(report.ok);
    ASSERT_EQ(report.lines.size(), 2);
    EXPECT_TRUE(report.lines[0].startsWith("Couldn't write " + kClaudeLabel + ": "));
    EXPECT_EQ(report.lines[1], "Documented your setup for Codex (~/.codex/AGENTS.md).");
    EXPECT_EQ(fs->contents(kClaudeMd), latin1);
    EXPECT_FALSE(fs->fileExists(kClaudeMd + ".bak"));
    EXPECT_TRUE(fs->contents(kAgentsMd).startsWith("<!-- Tovrin — development environment"));
}

TEST(AgentEnvDocWriter, AFailedWriteIsReportedAndTheOtherAgentStillTried) {
    // No room for the backup, or room for it but not for the note.
    for (const QString full : {"/CLAUDE.md.bak", "/CLAUDE.md"}) {
        // FailingFileSystem is set to fail on the backup in one pass and on the note in the other.
        // In both passes the note and its earlier .bak keep their bytes, and .claude still holds
        // exactly those two files, so no partial file is left behind.
        auto sandbox = std::make_shared<SandboxFileSystem>(kHome);
        sandbox->createFile(kClaudeMd, "mine\nmore\n");
        sandbox->createFile(kClaudeMd + ".bak", "mine\n"); // ours, from the last change
        sandbox->createFolder(kHome + "/.codex");
        // Reads go through to the sandbox. The checks below read the sandbox directly to see the
        // bytes that are really there.
        auto fs = std::make_shared<FailingFileSystem>(sandbox, full);
        const auto report = AgentEnvDoc(fs, usualPlaces()).document();
        EXPECT_FALSE(report.ok);
        EXPECT_EQ(report.lines,
                  (QStringList{"Couldn't write " + kClaudeLabel + ": No space left on device",
                               "Documented your setup for Codex (~/.codex/AGENTS.md)."}));
        EXPECT_EQ(sandbox->contents(kClaudeMd), "mine\nmore\n");
        EXPECT_EQ(sandbox->contents(kClaudeMd + ".bak"), "mine\n") << full.toStdString();
        EXPECT_EQ(sandbox->contentsOfDirectory(kHome + "/.claude").size(), 2);
    }

    // An empty home: with neither agent present the run succeeds, writes nothing, and does not
    // even create .claude.
    auto none = std::make_shared<SandboxFileSystem>(kHome);
    EXPECT_EQ(AgentEnvDoc(none, usualPlaces()).document(),
              (WriterReport{{"No AI agent (Claude or Codex) detected — skipping the agent setup "
                             "note."},
                            true}));
    EXPECT_FALSE(none->fileExists(kHome + "/.claude"));

    // Where the login shell did not answer, the agents' folders are not known.
    ToolLocations ended;
    // Marked as unanswered because the shell ended early. The .claude folder is created only after
    // this point, so an unanswered shell, not a missing agent, is the only reason left for writing
    // nothing and returning ok false.
    ended.unanswered = true;
    ended.silence = ToolLocations::Silence::endedEarly;
    none->createFolder(kHome + "/.claude");
    const auto untold = AgentEnvDoc{none, ended}.document();
    EXPECT_FALSE(untold.ok);
    EXPECT_TRUE(untold.lines.value(0).startsWith(
        "Nothing was changed: your login shell ended before it answered, so where Claude Code "
        "and Codex keep their files couldn't be told. If a start-up file starts another "
        "program (such as exec tmux), skip that while TOVR_RESOLVING_ENVIRONMENT is set"));
    EXPECT_FALSE(none->fileExists(kClaudeMd));
}

TEST(AgentEnvDocWriter, TheNoteNamesOnlyWhatIsInstalled) {
    // With no tools detected, the section still opens with the marker comment and heading and ends
    // on the key sentence. The empty bullet list leaves three newlines between the language
    // sentence and the PATH paragraph.
    const QString bare = AgentEnvDoc::render({});
    EXPECT_TRUE(bare.startsWith("<!-- Tovrin — development environment (managed; you can edit the "
                                "lines below) -->\n## Development environment (Tovrin)\n\n"));
    EXPECT_TRUE(bare.contains("owns the language:\n\n\nPATH and tool activation"));
    EXPECT_TRUE(bare.endsWith("never hardcode a key.\n"));

    // All seven flags are set. The text splits into 13 lines, and indexes 5 to 9 are the five
    // bullets; Rust is the fourth of them, at index 8.
    AgentEnvDoc::DetectedTools all{true, true, true, true, true, true, true};
    const QStringList lines = AgentEnvDoc::render(all).split('\n');
    ASSERT_EQ(lines.size(), 13);
    for (int i = 5; i < 10; ++i)
        EXPECT_TRUE(lines[i].startsWith("- ")) << i;
    EXPECT_TRUE(lines[8].startsWith("- Rust: rustup owns toolchains."));
}

// Each language is said to be the manager's whose command a new terminal finds first on the
// login shell's PATH: nvm's node, pyenv's python, mise only for what it gives, and Java with
// what JAVA_HOME names there, whatever ~/.zprofile says of it.
TEST(AgentEnvDocWriter, TheNoteSaysWhoGivesEachLanguageInANewTerminal) {
    // Folders under the sandbox home and three bullet texts shared by several rows below.
    const QString nvm = kHome + "/.nvm/versions/node/v20.11.0/bin";
    const QString shims = kHome + "/.local/share/mise/shims";
    const QString sdkman = kHome + "/.sdkman/candidates/java/current";
    const QString temurin = "/Library/Java/JavaVirtualMachines/temurin-21.jdk/Contents/Home";
    const QString mise = "- Node / Ruby: mise manages versions. `mise use node@<version>` / `mise "
                         "use ruby@<version>` per project (writes `mise.toml`); `mise use -g "
                         "<tool>@<version>` sets the global default.";
    const QString uv = "- Python: uv owns Python. `uv python install <version>`, `uv venv` / "
                       "`.venv`, `uv run`; pin per project with `uv python pin <version>`. Do not "
                       "use a Homebrew or system `python` for projects.";
    const QString brew = "- Homebrew is the base package manager (`brew`).";
    // Each row gives the login PATH, the expected bullets from index 5 on, and optionally
    // JAVA_HOME. An empty bullet list marks a row where two managers clash.
    const struct {
        QString path;
        QStringList lines; // in order, the note's lines from its fifth
        // Left empty, no JAVA_HOME enters the environment (see the check below).
        QString javaHome = {};
    } homes[] = {
        // SDKMAN's lines, jenv's, a JAVA_HOME that names nothing, and our own Temurin step's.
        {sdkman + "/bin:/usr/bin",
         {brew, uv, mise,
          "- Java: SDKMAN owns Java in a new terminal "
          "(`~/.sdkman/candidates/java/current/bin/java`); use SDKMAN for its versions."},
         sdkman},
        {kHome + "/.jenv/shims:/usr/bin",
         {brew, uv, mise,
          "- Java: jenv owns Java in a new terminal (`~/.jenv/shims/java`); use jenv for its "
          "versions."}},
        {"/opt/homebrew/bin:/usr/bin",
         {brew, uv, mise,
          "- Java: `JAVA_HOME` is `/Library/Java/JavaVirtualMachines/temurin-17.jdk/Contents/"
          "Home` in a new terminal, but there is no JDK there."},
         "/Library/Java/JavaVirtualMachines/temurin-17.jdk/Contents/Home"},
        {"/opt/homebrew/bin:/usr/bin",
         {brew, uv, mise,
          "- Java: Temurin JDK via Homebrew; `JAVA_HOME` is set with `/usr/libexec/java_home` "
          "(use `-v <N>` to select a version)."},
         temurin},
        {nvm + ":" + kHome + "/.pyenv/shims:" + kHome + "/.local/bin:/opt/homebrew/bin:/usr/bin",
         {"- Homebrew is the base package manager (`brew`).",
          "- Python: pyenv owns Python in a new terminal (`~/.pyenv/shims/python3`); use pyenv "
          "for its versions.",
          "- Node: nvm owns Node in a new terminal (`~/.nvm/versions/node/v20.11.0/bin/node`); "
          "use nvm for its versions.",
          "- Ruby: mise manages versions. `mise use ruby@<version>` per project (writes "
          "`mise.toml`); `mise use -g <tool>@<version>` sets the global default."}},
        // mise's node after nvm's: two managers for one language.
        {nvm + ":" + shims + ":/usr/bin", {}},
        // mise's node first; Homebrew's python is no manager's, so uv keeps Python.
        {shims + ":/opt/homebrew/bin",
         {"- Homebrew is the base package manager (`brew`).",
          "- Python: uv owns Python. `uv python install <version>`, `uv venv` / `.venv`, `uv "
          "run`; pin per project with `uv python pin <version>`. Do not use a Homebrew or system "
          "`python` for projects.",
          "- Node / Ruby: mise manages versions. `mise use node@<version>` / `mise use "
          "ruby@<version>` per project (writes `mise.toml`); `mise use -g <tool>@<version>` sets "
          "the global default."}},
    };
    for (const auto& setup : homes) {
        SCOPED_TRACE(setup.path.toStdString());
        // Every row gets the same executables, so any difference in the bullets comes only from
        // PATH order and JAVA_HOME.
        auto fs = std::make_shared<SandboxFileSystem>(kHome);
        fs->createFolder(kHome + "/.claude");
        for (const QString& tool : QStringList{
                 nvm + "/node", shims + "/node", kHome + "/.pyenv/shims/python3",
                 kHome + "/.local/bin/mise", kHome + "/.local/bin/uv", "/opt/homebrew/bin/brew",
                 "/opt/homebrew/bin/python3", "/usr/bin/ruby", "/usr/bin/java",
                 sdkman + "/bin/java", kHome + "/.jenv/shims/java", temurin + "/bin/java"})
            fs->createExecutable(tool);
        // The same line in every row, so JAVA_HOME from the login environment is the only Java
        // input that varies.
        fs->createFile(kHome + "/.zprofile", "export JAVA_HOME=$(/usr/libexec/java_home)\n");
        ToolLocations locations = usualPlaces();
        // Replaces the environment with just PATH and HOME, so JAVA_HOME is present only when the
        // row supplies one.
        locations.environment = {{"PATH", setup.path}, {"HOME", kHome}};
        if (!setup.javaHome.isEmpty())
            locations.environment.insert("JAVA_HOME", setup.javaHome);
        const AgentEnvDoc doc{fs, locations};
        // findOwners reads the login environment held in `locations`; render takes its result
        // together with the detected tools.
        const QStringList lines =
            AgentEnvDoc::render(doc.detectTools(), doc.findOwners()).split('\n');
        const bool conflict = setup.lines.isEmpty();
        EXPECT_EQ(lines[3].contains("More than one version manager is on PATH"), conflict);
        EXPECT_EQ(lines[3].contains("One owner per language"), !conflict);
        if (!conflict) {
            EXPECT_EQ(lines.mid(5, setup.lines.size()), setup.lines);
        }

        // A note written before, with the fixed lines of old, says now what was found, the
        // user's own lines around it kept. One the user edited (a line of theirs in it) is
        // theirs: said to be stale, never rewritten.
        AgentEnvDoc::Owners before;
        // Owners with only this flag set render the older fixed text. Where a row's found owners
        // render the same text, old equals now and nothing counts as stale.
        before.temurinByJavaHome = true;
        for (const bool edited : {true, false}) {
            // Wraps a note in the user's lines: a heading above and a line after. With mine set,
            // it also adds "- Go: mine" among the bullets, just before the blank line that
            // precedes the PATH paragraph. That extra bullet is what makes the note count as
            // edited.
            const auto withMine = [&](const QString& note, bool mine) {
                QString text = note;
                if (mine)
                    text.replace("\n\nPATH", "\n- Go: mine\n\nPATH");
                return ("# Mine\n\n" + text + "\n- my own line\n").toUtf8();
            };
            const QString then = AgentEnvDoc::render(doc.detectTools(), before);
            const QByteArray old = withMine(then, edited);
            const QByteArray now = withMine(lines.join('\n'), edited);
            fs->createFile(kClaudeMd, old);
            // stale is true whenever the refreshed bytes would differ. The expected state has its
            // first field true only for a stale, unedited note, and its second true for any stale
            // note.
            const bool stale = now != old;
            EXPECT_EQ(doc.noteState(), (AgentEnvDoc::NoteState{stale && !edited, stale})) << edited;
            // Codex's note unedited beside it: brought up to date, Claude's edited one not,
            // and the run is no success.
            fs->createFile(kAgentsMd, withMine(then, false));
            // The second note is always written in the unedited old form, so it is brought to
            // current text in every pass, whatever happens to the first.
            const WriterReport report = doc.document();
            // An unedited stale note is rewritten and backed up, and the report says it was
            // brought up to date. An edited stale note keeps its bytes, gets no backup, is
            // reported as left, and makes ok false.
            EXPECT_EQ(fs->contents(kClaudeMd), edited ? old : now);
            EXPECT_EQ(fs->contents(kAgentsMd), withMine(lines.join('\n'), false));
            EXPECT_EQ(report.ok, !(stale && edited));
            EXPECT_EQ(fs->fileExists(kClaudeMd + ".bak"), stale && !edited);
            EXPECT_EQ(
                report.lines.value(0).startsWith("Brought the setup note for " + kClaudeLabel),
                stale && !edited);
            EXPECT_EQ(report.lines.value(0).startsWith("Left the setup note in " + kClaudeLabel),
                      stale && edited);
            // Even an edited note keeps the marker, so isNeeded stays false in both passes.
            EXPECT_FALSE(doc.isNeeded());
        }
    }
}
