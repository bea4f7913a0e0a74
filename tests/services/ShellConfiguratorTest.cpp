/*
 * Tests ShellConfigurator against a sandboxed home folder and a fake process runner. Each test
 * seeds start-up files, runs configure or one of the tool-line writers, and then checks the
 * report's sentences, the exact bytes written, the backups and the file modes. The fixture answers
 * zsh's completion audit from three fields the tests may change: whether compinit already runs,
 * whether the audit answers at all, and which paths it names. Only named paths whose followed mode
 * has a group or other write bit come back as insecure. configurator() builds a new configurator
 * on each call, so two calls in one test share the files but nothing else.
 */
#include "services/ShellConfigurator.h"

#include "ServiceTestSupport.h"
#include "model/ProductConfig.h"
#include "support/CreationModes.h"
#include "support/FakeProcessRunner.h"
#include "support/SandboxFileSystem.h"
#include "support/ScopedProductConfig.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tovr;
using namespace tovr::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Every path the tests check is built on this home, and the audit table's rows spell it out in
// full as /Users/dev.
const QString kHome = u"/Users/dev"_s;
// The headers open a start-up file only when configure() creates it: ExistingUserFilesAreKept
// shows that existing text gets none, and ToolLinesReportEachFile shows that a file the tool
// writers create gets none either.
const QString kZprofileHeader =
    u"# ~/.zprofile \u2014 PATH + environment, loaded once per login shell"_s;
const QString kZshrcHeader =
    u"# ~/.zshrc \u2014 aliases, completions, prompt (interactive shells)"_s;
// This exact block, with its compinit line, is expected only when the user's files don't already
// start compinit; the audit table expects no "compinit" in ~/.zshrc otherwise.
const QString kZshrcBlock =
    u"# Tovrin \u2014 interactive shell\n"
    "if type brew >/dev/null 2>&1; then\n"
    "  FPATH=\"$(brew --prefix)/share/zsh/site-functions:$FPATH\"\n"
    "fi\n"
    "autoload -Uz compinit && compinit\n"
    "[ -f \"$HOME/.env\" ] && { set -a; source \"$HOME/.env\"; set +a; }\n"_s;

class ShellConfiguratorTest : public ::testing::Test {
protected:
    // A new terminal's completion audit: of `audited_`, what others can still write (links
    // followed).
    ShellConfiguratorTest() {
        // The lambda reads audited_, compinitRuns_, auditAnswers_ and fs_ when the audit is asked,
        // not when it is registered, so the table test can change them per row after construction.
        answerCompletionAudit(shell_, [this] {
            CompletionAuditFindings found{compinitRuns_, {}, auditAnswers_};
            for (const QString& name : audited_) {
                struct stat st {};
                // stat rather than lstat follows links, so a named link reports its target's mode.
                // Example: ~/own at 02770 gives 02770 & 022 = 020, which is insecure; after the
                // repair to 02750, 02750 & 022 = 0.
                if (::stat(QFile::encodeName(fs_->hostPath(name)).constData(), &st) == 0 &&
                    (st.st_mode & 022))
                    found.insecure << name;
            }
            return found;
        });
    }
    // A fixed clock keeps the runs independent of when the test runs; the two-argument constructor
    // in the .env test shows the clock is optional.
    ShellConfigurator configurator() const {
        return {fs_, usualPlaces(), [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 30)); }};
    }
    QByteArray file(const QString& name) const { return fs_->contents(kHome + u'/' + name); }
    // zsh finds ~/.env clean and no insecure completion folder.
    FakeProcessRunner& shell() {
        // Commands the audit answer doesn't match fall to this empty default answer, so each test
        // should pass shell() rather than shell_.
        shell_.setDefault(FakeProcessRunner::Answer{});
        return shell_;
    }

    // Shared because the configurator keeps a pointer to it; the table test swaps it per row, and
    // configurator() and the audit lambda pick up the new one.
    std::shared_ptr<SandboxFileSystem> fs_ = std::make_shared<SandboxFileSystem>(kHome);
    ScopedProductConfig product_{markedProduct()};
    FakeProcessRunner shell_;
    QStringList audited_;
    // Defaults for the plain tests: compinit not yet started and an audit that answers, so the
    // full block with compinit is written.
    bool compinitRuns_ = false, auditAnswers_ = true;
};

} // namespace

TEST_F(ShellConfiguratorTest, FreshHomeGetsHeadersBlocksAndPrivateEnvFile) {
    // A fresh home, so all three files are created.
    const WriterReport outcome = configurator().configure(shell());

    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.lines,
              QStringList({u"Configured ~/.zprofile."_s, u"Configured ~/.zshrc."_s,
                           u"Created ~/.env (permissions 600) with commented placeholders \u2014 "
                           "add your API keys there."_s,
                           u"Shell configuration complete. Open a new terminal for the changes to "
                           "take effect."_s}));
    // Header, blank line, then the block, because the file was new.
    EXPECT_EQ(file(u".zprofile"_s),
              (kZprofileHeader + u"\n\n# Tovrin \u2014 shell environment\ntypeset -U path PATH\n"_s)
                  .toUtf8());
    // New files: nothing of the user's to back up, and no backup said or made.
    EXPECT_FALSE(fs_->fileExists(kHome + u"/.zprofile.bak"_s));
    EXPECT_FALSE(fs_->fileExists(kHome + u"/.zshrc.bak"_s));
    EXPECT_EQ(file(u".zshrc"_s), (kZshrcHeader + u"\n\n"_s + kZshrcBlock).toUtf8());
    // Only the size of the commented placeholder text is pinned, so any edit to that text changes
    // this count.
    EXPECT_EQ(file(u".env"_s).size(), 277);
    EXPECT_EQ(fs_->attributesOfItem(kHome + u"/.env"_s).posixPermissions, 0600);
    EXPECT_TRUE(configurator().isConfigured());
}

// Checked at the creation: a mode set afterwards is too late for a reader who opened it.
// The shell runs the start-up files: under umask 000 they and their backups are still
// writable by their owner alone.
TEST_F(ShellConfiguratorTest, NewFilesHaveTheirModesFromTheirCreation) {
    // Records the mode of each write as it creates a file, so a mode set afterwards cannot pass.
    CreationModes modes(*fs_);
    ASSERT_TRUE(configurator().configure(shell()).ok);
    EXPECT_EQ(modes.of(kHome + u"/.env"_s), QList<int>{0600});
    for (const QString& name : {u".zprofile"_s, u".zshrc"_s}) {
        const QList<int> made = modes.of(kHome + u'/' + name); // each of its writes
        EXPECT_FALSE(made.isEmpty());
        // Every write, not just the last, must use 0644; a list of several entries means the file
        // was created more than once.
        EXPECT_EQ(made, QList<int>(made.size(), 0644)) << name.toStdString();
        EXPECT_EQ(modes.of(kHome + u'/' + name + u".bak"_s), QList<int>{}); // new: none
    }
}

TEST_F(ShellConfiguratorTest, SecondRunChangesNothing) {
    // The first run's output is kept to prove the second run writes nothing.
    configurator().configure(shell());
    const QByteArray zprofile = file(u".zprofile"_s), zshrc = file(u".zshrc"_s);
    const WriterReport again = configurator().configure(shell());

    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.lines,
              QStringList({u"~/.zprofile is already configured \u2014 nothing to do."_s,
                           u"~/.zshrc is already configured \u2014 nothing to do."_s,
                           u"~/.env already exists \u2014 leaving it untouched (add keys there "
                           "yourself)."_s,
                           u"Shell configuration complete. Open a new terminal for the changes to "
                           "take effect."_s}));
    EXPECT_EQ(file(u".zprofile"_s), zprofile);
    EXPECT_EQ(file(u".zshrc"_s), zshrc);
    EXPECT_FALSE(fs_->fileExists(kHome + u"/.zprofile.bak"_s));
}

// A commented-out line is not the setting: the check would stay false after a "success"
// and the user could never get past the stage.
TEST_F(ShellConfiguratorTest, CommentedOutSettingIsAddedSoTheCheckPasses) {
    // Only commented-out forms of the settings exist, and they must not count as present.
    fs_->createFile(kHome + u"/.zprofile"_s, "# typeset -U path PATH\n");
    fs_->createFile(kHome + u"/.zshrc"_s, "# source \"$HOME/.env\"");

    const WriterReport outcome = configurator().configure(shell());

    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(
        file(u".zprofile"_s),
        "# typeset -U path PATH\n\n# Tovrin \u2014 shell environment\ntypeset -U path PATH\n");
    EXPECT_EQ(file(u".zshrc"_s), ("# source \"$HOME/.env\"\n\n"_ba + kZshrcBlock.toUtf8()));
    // The backup holds the text from before the change, and is made because the file already
    // existed.
    EXPECT_EQ(file(u".zprofile.bak"_s), "# typeset -U path PATH\n");
    EXPECT_TRUE(configurator().isConfigured());
}

TEST_F(ShellConfiguratorTest, ExistingUserFilesAreKept) {
    fs_->createFile(kHome + u"/.zprofile"_s, "export EDITOR=vim\n\n");
    // An existing ~/.env at 0644 stays at 0644: its mode isn't tightened, and its text isn't
    // touched.
    fs_->createFile(kHome + u"/.env"_s, "export MY_KEY=secret\n", 0644);

    const WriterReport outcome = configurator().configure(shell());

    EXPECT_TRUE(outcome.ok);
    // No header over existing text; a file ending in a blank line takes the block directly.
    EXPECT_EQ(file(u".zprofile"_s),
              "export EDITOR=vim\n\n# Tovrin \u2014 shell environment\ntypeset -U path PATH\n");
    EXPECT_EQ(file(u".env"_s), "export MY_KEY=secret\n");
    EXPECT_EQ(fs_->attributesOfItem(kHome + u"/.env"_s).posixPermissions, 0644);
}

TEST_F(ShellConfiguratorTest, UnreadableFileIsLeftAloneAndTheRestStillRuns) {
    // The explicit length keeps every byte. The content can't be updated as text, so that step
    // fails while the other two still run.
    const QByteArray binary("\xff\xfe not text\n", 13);
    fs_->createFile(kHome + u"/.zprofile"_s, binary);

    const WriterReport outcome = configurator().configure(shell());

    EXPECT_FALSE(outcome.ok);
    // Three lines, not four: the "complete" sentence is left out when any step fails.
    ASSERT_EQ(outcome.lines.size(), 3);
    EXPECT_TRUE(outcome.lines[0].startsWith(u"Couldn't update ~/.zprofile: "_s))
        << outcome.lines[0].toStdString();
    EXPECT_EQ(outcome.lines[1], u"Configured ~/.zshrc."_s);
    EXPECT_TRUE(outcome.lines[2].startsWith(u"Created ~/.env"_s));
    EXPECT_EQ(file(u".zprofile"_s), binary);
    EXPECT_FALSE(fs_->fileExists(kHome + u"/.zprofile.bak"_s));
}

TEST_F(ShellConfiguratorTest, FolderWhereAStartUpFileBelongsIsNotTouched) {
    // A folder sits where ~/.zshrc belongs. lines[1] is its sentence because ~/.zprofile is
    // reported first.
    fs_->createFolder(kHome + u"/.zshrc"_s);
    const WriterReport outcome = configurator().configure(shell());
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.lines[1].startsWith(u"Couldn't update ~/.zshrc: "_s));
    bool isDirectory = false;
    EXPECT_TRUE(fs_->fileExists(kHome + u"/.zshrc"_s, &isDirectory) && isDirectory);
    EXPECT_FALSE(outcome.lines.last().startsWith(u"Shell configuration complete"_s));
}

// The tool writers each report one sentence and append their block to ~/.zprofile in call order,
// separated by a blank line, with no header.
TEST_F(ShellConfiguratorTest, ToolLinesReportEachFile) {
    const ShellConfigurator c = configurator();
    EXPECT_EQ(c.configureUvPath(), QStringList{u"Configured uv on PATH (~/.zprofile)."_s});
    EXPECT_EQ(c.configureCargoPath(),
              QStringList{u"Configured Rust (cargo) on PATH (~/.zprofile)."_s});
    EXPECT_EQ(c.configureUvPath(),
              QStringList{u"uv on PATH (~/.zprofile) is already set \u2014 nothing to do."_s});
    EXPECT_EQ(file(u".zprofile"_s),
              "# Tovrin \u2014 uv PATH\nexport PATH=\"$HOME/.local/bin:$PATH\"\n\n"
              "# Tovrin \u2014 rustup PATH\nexport PATH=\"$HOME/.cargo/bin:$PATH\"\n");

    fs_->removeItem(kHome + u"/.zprofile"_s);
    // A folder in place of ~/.zprofile makes the next write fail, and the failure is reported as a
    // sentence instead of being thrown.
    fs_->createFolder(kHome + u"/.zprofile"_s);
    const QStringList failed = c.configureCargoPath();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].startsWith(u"Couldn't configure Rust (cargo) on PATH (~/.zprofile): "_s));
}

TEST_F(ShellConfiguratorTest, MiseLinesDoNotStandInForEachOther) {
    // Each mise line is matched exactly: the --shims form in ~/.zshrc doesn't satisfy ~/.zprofile,
    // and the plain activate in ~/.zprofile doesn't satisfy ~/.zshrc, so both are added.
    fs_->createFile(kHome + u"/.zshrc"_s, "eval \"$(mise activate zsh --shims)\"\n");
    fs_->createFile(kHome + u"/.zprofile"_s, "eval \"$(mise activate zsh)\"\n");

    EXPECT_EQ(configurator().configureMise(),
              QStringList({u"Configured mise shims (~/.zprofile)."_s,
                           u"Configured mise activate (~/.zshrc)."_s}));
    EXPECT_TRUE(
        file(u".zshrc"_s)
            .endsWith("# Tovrin \u2014 mise (interactive)\n"
                      "command -v mise >/dev/null 2>&1 && eval \"$(mise activate zsh)\"\n"));
    EXPECT_EQ(configurator().configureMise(),
              QStringList({u"mise shims (~/.zprofile) is already set \u2014 nothing to do."_s,
                           u"mise activate (~/.zshrc) is already set \u2014 nothing to do."_s}));

    // The ~/.zshrc line is still tried when ~/.zprofile cannot be updated.
    fs_->removeItem(kHome + u"/.zshrc"_s);
    fs_->removeItem(kHome + u"/.zprofile"_s);
    // ~/.zprofile becomes a folder while ~/.zshrc is gone, so the first write fails and the second
    // must still happen.
    fs_->createFolder(kHome + u"/.zprofile"_s);
    const QStringList sentences = configurator().configureMise();
    ASSERT_EQ(sentences.size(), 2);
    EXPECT_TRUE(sentences[0].startsWith(u"Couldn't configure mise shims (~/.zprofile): "_s));
    EXPECT_EQ(sentences[1], u"Configured mise activate (~/.zshrc)."_s);
}

TEST_F(ShellConfiguratorTest, EnvFileThatCannotBeMadePrivateIsNotLeftBehind) {
    auto recording = std::make_shared<RecordingFileSystem>(fs_);
    // Wraps the same sandbox, with attribute changes on ~/.env made to fail.
    recording->failSetAttributes(u"/.env"_s);

    const WriterReport outcome = ShellConfigurator(recording, usualPlaces()).configure(shell());

    EXPECT_FALSE(outcome.ok);
    // The .env step is last, so its failure ends the report.
    EXPECT_TRUE(outcome.lines.last().startsWith(u"Couldn't create ~/.env: "_s));
    // Left in place, it would pass as "already exists" next time and never become private.
    EXPECT_FALSE(fs_->fileExists(kHome + u"/.env"_s));
}

// What a new terminal would meet decides the ~/.zshrc block: no second compinit, and no folder
// changed or reported, where the user's files start one (oh-my-zsh), a folder others can write
// repaired on itself (never through the link that names it, its other bits kept), and never
// "complete" while a new terminal would still ask, block written or not.
TEST_F(ShellConfiguratorTest, NewTerminalsCompletionAuditDecidesTheZshrcStep) {
    const QString complete = u"Shell configuration complete. Open a new terminal for the "
                             "changes to take effect."_s;
    // compinitRuns, audited and answers feed the fixture's audit; blockPresent seeds a ~/.zshrc
    // that already sources ~/.env; ok and line are the expected outcome.
    struct Row {
        const char* name;
        bool compinitRuns, blockPresent, answers;
        QStringList audited;
        bool ok;
        QString line; // the outcome holds it
    };
    // Second row, traced: compinit isn't running and the link is audited, so ~/own goes from 02770
    // to 02750, and the sentence names ~/own, not the link. Third row: compinit already runs, so
    // nothing changes despite the findings. Fourth row: ~/own/_x is a file at 0666 and isn't
    // repaired, so the step fails and names it once. Fifth row: no answer, so ~/.zshrc is left as
    // it is.
    const QList<Row> rows{
        {"oh-my-zsh starts compinit", true, false, true, {}, true, complete},
        {"linked setgid folder",
         false,
         false,
         true,
         {u"/Users/dev/.oh-my-zsh/linked"_s},
         true,
         u"Removed write permission for group and others from /Users/dev/own, as Homebrew "
         "advises, so zsh's completion system uses them without asking."_s},
        {"oh-my-zsh with its check off, over folders shared on purpose",
         true,
         false,
         true,
         {u"/Users/dev/.oh-my-zsh/linked"_s, u"/Users/dev/own/_x"_s},
         true,
         complete},
        {"a file no one may fix, named twice, block present",
         false,
         true,
         true,
         {u"/Users/dev/own/_x"_s, u"/Users/dev/own/_x"_s},
         false,
         u"zsh's completion system would ask about folders others can write to "
         "(/Users/dev/own/_x) in every new terminal. Run chmod go-w on them, then run this "
         "step again."_s},
        {"start-up files print, no answer",
         false,
         false,
         false,
         {},
         false,
         u"Left ~/.zshrc as it is: zsh couldn't check the completion folders a new terminal "
         "would use. Run this step again."_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh sandbox per row; the audit lambda and configurator() read fs_ at call time, so
        // they follow the swap.
        fs_ = std::make_shared<SandboxFileSystem>(kHome);
        fs_->createFolder(kHome + u"/own"_s);
        ::chmod(QFile::encodeName(fs_->hostPath(kHome + u"/own"_s)).constData(), 02770);
        fs_->createFile(kHome + u"/own/_x"_s, "", 0666);
        // ~/.oh-my-zsh/linked points at ~/own; the type check below proves the repair changed the
        // target and didn't replace the link.
        fs_->createSymlink(kHome + u"/.oh-my-zsh/linked"_s, kHome + u"/own"_s);
        if (row.blockPresent)
            fs_->createFile(kHome + u"/.zshrc"_s, "source \"$HOME/.env\"\n");
        audited_ = row.audited;
        compinitRuns_ = row.compinitRuns;
        auditAnswers_ = row.answers;

        const WriterReport outcome = configurator().configure(shell());

        EXPECT_EQ(outcome.ok, row.ok);
        EXPECT_TRUE(outcome.lines.contains(row.line)) << outcome.lines.join(u'\n').toStdString();
        EXPECT_EQ(outcome.lines.contains(complete), row.ok);
        // Only the second row repairs: the link is audited and compinit isn't already run by the
        // user's files.
        EXPECT_EQ(fs_->attributesOfItem(kHome + u"/own"_s).posixPermissions,
                  row.audited.contains(u"/Users/dev/.oh-my-zsh/linked"_s) && !row.compinitRuns
                      ? 02750
                      : 02770);
        EXPECT_EQ(fs_->attributesOfItem(kHome + u"/.oh-my-zsh/linked"_s).type,
                  FileType::symbolicLink);
        const QByteArray zshrc = file(u".zshrc"_s);
        // ~/.env is sourced after a success, or when the seeded ~/.zshrc already held that line.
        EXPECT_EQ(zshrc.contains(".env"), row.ok || row.blockPresent);
        // compinit is written only on success, and only where the user's files don't start it.
        EXPECT_EQ(zshrc.contains("compinit"), row.ok && !row.compinitRuns);
    }
}
