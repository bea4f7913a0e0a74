#include "model/ProductConfig.h"
#include "platform/DraftFiles.h"
#include "platform/JoiningThread.h"
#include "platform/PrivateFiles.h"
#include "services/AfterInstallWrites.h"
#include "services/AgentEnvDoc.h"
#include "services/MCPConfigWriter.h"
#include "services/PathRepairer.h"
#include "services/PrivilegedExecutor.h"
#include "services/RunLeftovers.h"
#include "services/ShellConfigurator.h"
#include "services/ZprofileWriter.h"
#include "support/FakeProcessRunner.h"
#include "support/ForwardingFileSystem.h"
#include "support/SandboxFileSystem.h"
#include "support/ScopedProductConfig.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <functional>
#include <tuple>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kHome = u"/Users/dev"_s;
const QString kZprofile = kHome + u"/.zprofile"_s;
const QDateTime kNow(QDate(2026, 3, 7), QTime(9, 30));

class ZprofileFixesTest : public ::testing::Test {
protected:
    QByteArray zprofile() const { return fs_->contents(kZprofile); }
    FileAppendWriter writer() const {
        return FileAppendWriter(kZprofile, fs_, ProductConfig::current().shellMarker(),
                                [] { return kNow; });
    }
    PathRepairer repairer() const {
        return {fs_, usualPlaces(), [] { return kNow; }};
    }
    AfterInstallWrites afterInstall() const {
        return {fs_, usualPlaces(), [] { return kNow; }};
    }

    std::shared_ptr<SandboxFileSystem> fs_ = std::make_shared<SandboxFileSystem>(kHome);
    ScopedProductConfig product_{markedProduct()};
};

} // namespace

TEST(JavaHomePresence, OnlyAnActiveExportCounts) {
    EXPECT_TRUE(ZprofileWriter::javaHomeAlreadyExported(
        u"export JAVA_HOME=/Library/Java/JavaVirtualMachines/jdk-21.jdk/Contents/Home\n"));
    EXPECT_TRUE(
        ZprofileWriter::javaHomeAlreadyExported(u"if x; then\n  export JAVA_HOME=$(x)\nfi"));
    EXPECT_FALSE(ZprofileWriter::javaHomeAlreadyExported(u"# export JAVA_HOME=/old\n"));
    EXPECT_FALSE(ZprofileWriter::javaHomeAlreadyExported(u"JAVA_HOME=/x; export JAVA_HOME\n"));
    EXPECT_FALSE(ZprofileWriter::javaHomeAlreadyExported(u""));
}

TEST_F(ZprofileFixesTest, JavaHomePreviewOnEmptyFileIsTheBlockAlone) {
    const auto without = ZprofileWriter{writer()}.previewJavaHome(false);
    EXPECT_TRUE(without.wasCreated);
    EXPECT_FALSE(without.alreadySet);
    EXPECT_EQ(
        without.proposedContents,
        u"# Tovrin \u2014 Java configuration\nexport JAVA_HOME=$(/usr/libexec/java_home)\n"_s);

    const auto with = ZprofileWriter{writer()}.previewJavaHome(true);
    EXPECT_EQ(with.linesAdded, QStringList({u"# Tovrin \u2014 Java configuration"_s,
                                            u"export JAVA_HOME=$(/usr/libexec/java_home)"_s,
                                            u"export PATH=\"$JAVA_HOME/bin:$PATH\""_s}));
    EXPECT_EQ(with.proposedContents, with.linesAdded.join(u'\n') + u'\n');
    EXPECT_FALSE(fs_->fileExists(kZprofile)); // a preview writes nothing
}

TEST_F(ZprofileFixesTest, JavaHomeWrittenAfterTemurin) {
    fs_->createFile(kZprofile, "# export JAVA_HOME=/old\n");
    EXPECT_EQ(afterInstall().setJavaHome(),
              u"Set JAVA_HOME in ~/.zprofile (macOS finds `java` on its own; backup at "
              "/Users/dev/.zprofile.bak)."_s);
    EXPECT_EQ(zprofile(), "# export JAVA_HOME=/old\n\n# Tovrin \u2014 Java configuration\n"
                          "export JAVA_HOME=$(/usr/libexec/java_home)\n");
    EXPECT_EQ(fs_->contents(kZprofile + u".bak"_s), "# export JAVA_HOME=/old\n");

    // A fixed path the user chose stays; nothing is written, not even a backup.
    fs_->removeItem(kZprofile + u".bak"_s);
    fs_->createFile(kZprofile, "export JAVA_HOME=/opt/jdk\n");
    EXPECT_EQ(afterInstall().setJavaHome(), u"JAVA_HOME is already set in ~/.zprofile."_s);
    EXPECT_EQ(zprofile(), "export JAVA_HOME=/opt/jdk\n");
    EXPECT_FALSE(fs_->fileExists(kZprofile + u".bak"_s));

    fs_->createFile(kZprofile, QByteArray("\xff\xfe", 2));
    EXPECT_TRUE(afterInstall().setJavaHome().startsWith(u"Couldn't set JAVA_HOME: "_s));
    EXPECT_THROW(ZprofileWriter{writer()}.previewJavaHome(false), Error);
}

TEST_F(ZprofileFixesTest, ClaudeAutoUpdateIgnoresACommentedMention) {
    // A commented line does not set it in a new shell: reporting "already enabled" would
    // be a failure passed off as success.
    fs_->createFile(kZprofile, "# CLAUDE_CODE_PACKAGE_MANAGER_AUTO_UPDATE=0 on purpose\n");
    EXPECT_TRUE(afterInstall().enableClaudeAutoUpdate().startsWith(
        u"Enabled Claude Code auto-update in ~/.zprofile"_s));
    EXPECT_TRUE(zprofile().endsWith("export CLAUDE_CODE_PACKAGE_MANAGER_AUTO_UPDATE=1\n"));
    EXPECT_EQ(afterInstall().enableClaudeAutoUpdate(),
              u"Claude Code auto-update is already enabled in ~/.zprofile."_s);

    // Rewritten since: the earlier backup holds what the file no longer begins with, and stays.
    fs_->createFile(kZprofile, "export A=1");
    EXPECT_EQ(afterInstall().enableClaudeAutoUpdate(),
              u"Enabled Claude Code auto-update in ~/.zprofile (backup at "
              "/Users/dev/.zprofile.bak.1)."_s);
    EXPECT_EQ(zprofile(), "export A=1\n\n# Tovrin \u2014 Claude Code auto-update\n"
                          "export CLAUDE_CODE_PACKAGE_MANAGER_AUTO_UPDATE=1\n");

    fs_->removeItem(kZprofile);
    fs_->createFolder(kZprofile);
    EXPECT_TRUE(afterInstall().enableClaudeAutoUpdate().startsWith(
        u"Couldn't enable Claude Code auto-update: "_s));
}

TEST(DoubleQuoteEscaping, EscapesTheFourSpecialCharacters) {
    EXPECT_EQ(PathRepairer::escapeForDoubleQuotes(u"/a b/\\\"`$x'y"_s),
              u"/a b/\\\\\\\"\\`\\$x'y"_s);
    EXPECT_EQ(PathRepairer::escapeForDoubleQuotes(u"/usr/local/bin"_s), u"/usr/local/bin"_s);
}

TEST_F(ZprofileFixesTest, RepairPathEscapesTheLineAndShowsTheDirectoryAsIs) {
    const QString dir = u"/Users/dev/my $tools/bin"_s;
    const WriterReport outcome = repairer().repairPath(dir);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.lines,
              QStringList{u"Added `/Users/dev/my $tools/bin` to your PATH in ~/.zprofile."_s});
    EXPECT_EQ(zprofile(), "# Tovrin \u2014 Claude Code PATH\n"
                          "export PATH=\"/Users/dev/my \\$tools/bin:$PATH\"\n");

    const WriterReport again = repairer().repairPath(dir);
    EXPECT_EQ(again.lines,
              QStringList{u"`/Users/dev/my $tools/bin` is already on your PATH in ~/.zprofile "
                          "\u2014 nothing to do."_s});
}

TEST_F(ZprofileFixesTest, RepairPathIgnoresACommentedMention) {
    fs_->createFile(kZprofile, "# old: /Users/dev/.local/bin\n");
    EXPECT_TRUE(repairer().repairPath(u"/Users/dev/.local/bin"_s).ok);
    EXPECT_EQ(zprofile(), "# old: /Users/dev/.local/bin\n\n# Tovrin \u2014 Claude Code PATH\n"
                          "export PATH=\"/Users/dev/.local/bin:$PATH\"\n");

    fs_->removeItem(kZprofile);
    fs_->createFolder(kZprofile);
    const WriterReport failed = repairer().repairPath(u"/x"_s);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.lines.value(0).startsWith(u"Couldn't update ~/.zprofile: "_s));
}

// Each of these would put another folder than the one named on PATH, or break the file.
TEST_F(ZprofileFixesTest, RepairPathRefusesANameThatIsNotOneFullFolder) {
    fs_->createFile(kZprofile, "export A=1\n");
    for (const QString& odd :
         {u""_s, u"bin"_s, u"~/bin"_s, u"/a:/b"_s, u"/a\nb"_s, u"/a\rb"_s, QString(u"/a\0b"_s)}) {
        SCOPED_TRACE(odd.toStdString());
        const WriterReport refused = repairer().repairPath(odd);
        EXPECT_FALSE(refused.ok);
        ASSERT_EQ(refused.lines.size(), 1);
        EXPECT_TRUE(refused.lines[0].startsWith(u"Couldn't update ~/.zprofile: "_s));
    }
    EXPECT_EQ(zprofile(), "export A=1\n");
    EXPECT_FALSE(fs_->fileExists(kZprofile + u".bak"_s));
}

TEST_F(ZprofileFixesTest, RepairHomebrewPathUsesTheBrewOnDiskAndIgnoresComments) {
    const WriterReport none = repairer().repairHomebrewPath();
    EXPECT_EQ(none,
              (WriterReport{{u"Homebrew isn't installed yet \u2014 nothing to repair."_s}, false}));
    EXPECT_FALSE(fs_->fileExists(kZprofile));

    fs_->createExecutable(u"/usr/local/bin/brew"_s);
    fs_->createFile(kZprofile, "# eval \"$(/opt/homebrew/bin/brew shellenv)\"\n");
    const WriterReport added = repairer().repairHomebrewPath();
    EXPECT_TRUE(added.ok);
    EXPECT_EQ(added.lines, QStringList{u"Added Homebrew to your PATH in ~/.zprofile (backup at "
                                       "/Users/dev/.zprofile.bak)."_s});
    EXPECT_TRUE(zprofile().endsWith("\n\n# Tovrin \u2014 Homebrew shellenv\n"
                                    "eval \"$(/usr/local/bin/brew shellenv)\"\n"));

    EXPECT_EQ(repairer().repairHomebrewPath().lines,
              QStringList{u"Homebrew's shellenv is already active in ~/.zprofile \u2014 "
                          "re-checking in a fresh shell."_s});

    // Apple silicon's location comes first.
    fs_->createExecutable(u"/opt/homebrew/bin/brew"_s);
    fs_->removeItem(kZprofile);
    repairer().repairHomebrewPath();
    EXPECT_TRUE(zprofile().contains("eval \"$(/opt/homebrew/bin/brew shellenv)\""));
}

namespace {

// Another program that appends a line to `file` each time one of ours has read it and drafted
// its new copy, the first `times` times: between our read and our rename, right after the
// draft is written or in the last moment, after the writer's last look; or at every rename,
// the writer's own undoing included, so that one line lands in the file it takes back. Or it
// puts its own copy in place in the last moment, or appends just before the system call that
// renames ours into place, or just after it, through a descriptor it opened before. Where
// `canSwap` is false, the disk refuses to swap two files.
class AnotherWriter final : public ForwardingFileSystem {
public:
    enum class When { drafted, lastMoment, everyRename, renamedOver, beforeRename, afterRename };
    AnotherWriter(std::shared_ptr<SandboxFileSystem> sandbox, QString file, int times, When when,
                  bool canSwap)
        : ForwardingFileSystem(sandbox), sandbox_(std::move(sandbox)), file_(std::move(file)),
          host_(QFile::encodeName(sandbox_->hostPath(file_))), times_(times), when_(when) {
        sandbox_->changeNamesWith([this, canSwap](LiveFileSystem::NameChange how,
                                                  const QByteArray& from, const QByteArray& to) {
            using NameChange = LiveFileSystem::NameChange;
            if (!canSwap && (how == NameChange::exchange || how == NameChange::createOnly))
                return errno = EINVAL, -1;
            const bool acts = to == host_ && armed_ && when_ >= When::beforeRename && turn();
            armed_ = armed_ && to != host_;
            int held = -1;
            if (acts && when_ == When::beforeRename)
                writeAsAnother(QFile::Append, "# other\n");
            else if (acts)
                held = ::open(to.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            const int done = LiveFileSystem::changeNameNatively(how, from, to);
            const int error = errno;
            if (held >= 0) {
                EXPECT_EQ(::write(held, "# other\n", 8), 8);
                ::close(held);
            }
            errno = error;
            return done;
        });
    }
    ~AnotherWriter() override { sandbox_->changeNamesWith({}); }
    QString writeDraft(const QByteArray& data, const QString& p, std::optional<int> mode) override {
        drafted_ = p == file_;
        armed_ = armed_ || drafted_;
        if (drafted_ && when_ == When::drafted && turn())
            writeAsAnother(QFile::Append, "# other\n");
        return inner_->writeDraft(data, p, mode);
    }
    void commitDraft(const QString& draft, const QString& p) override {
        lastMoment(p);
        inner_->commitDraft(draft, p);
    }
    bool exchangeDraft(const QString& draft, const QString& p, bool takeMode) override {
        lastMoment(p);
        return inner_->exchangeDraft(draft, p, takeMode);
    }

private:
    bool turn() { return times_-- > 0; }
    // As a shell's `>>` does (into the file that is there, not a new one), or an editor's save.
    void writeAsAnother(QIODevice::OpenMode how, const QByteArray& bytes, const QString& to = {}) {
        QFile file(to.isEmpty() ? sandbox_->hostPath(file_) : to);
        ASSERT_TRUE(file.open(how));
        file.write(bytes);
    }
    void renameOver() {
        const QString path = sandbox_->hostPath(file_);
        QFile old(path);
        const QByteArray text = old.open(QIODevice::ReadOnly) ? old.readAll() : QByteArray();
        writeAsAnother(QIODevice::WriteOnly, text + "# other\n", path + u".saving"_s);
        EXPECT_EQ(::rename(QFile::encodeName(path + u".saving"_s).constData(), host_.constData()),
                  0);
    }
    void lastMoment(const QString& p) {
        if (p == file_ && drafted_ && when_ == When::renamedOver && turn())
            renameOver();
        else if (p == file_ &&
                 ((drafted_ && when_ == When::lastMoment) || when_ == When::everyRename) && turn())
            writeAsAnother(QFile::Append, "# other\n");
        drafted_ = drafted_ && p != file_;
    }

    std::shared_ptr<SandboxFileSystem> sandbox_;
    QString file_;
    QByteArray host_;
    int times_;
    When when_;
    bool drafted_ = false;
    bool armed_ = false; // ours is drafted, and its rename has not come yet
};

// What a writer said, and whether it succeeded.
struct Written {
    bool ok = false;
    QString said;
};

// Stages every write as the live file system does, and ends the process where the first
// draft file would be renamed into place: a kill between the writing and the rename.
class KilledAtRename final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    void write(const QString& text, const QString& p, bool) override {
        writeData(text.toUtf8(), p);
    }
    void writeData(const QByteArray& data, const QString& p) override {
        commitDraft(writeDraft(data, p, std::nullopt), p);
    }
    void writeDataWithMode(const QByteArray& data, const QString& p, int mode) override {
        commitDraft(writeDraft(data, p, mode), p);
    }
    void commitDraft(const QString&, const QString&) override { ::_exit(9); }
    bool exchangeDraft(const QString&, const QString&, bool) override { ::_exit(9); }
};

} // namespace

// Whatever another program writes between our read and our rename stays: the writer starts
// again from it, or gives up, changes nothing and says why.
TEST(WritersMeetingAnotherWriter, KeepItsChangeAndNeverClaimALostOne) {
    const ScopedProductConfig product{markedProduct()};
    const QString claudeNote = kHome + u"/.claude/CLAUDE.md"_s;
    const QString codexConfig = kHome + u"/.codex/config.toml"_s;
    const struct {
        QString file;
        QByteArray before; // absent file when null
        QByteArray ours;   // what the writer adds
        std::function<Written(std::shared_ptr<FileSystemOperating>)> run;
    } writers[] = {
        {kZprofile, "export A=1\n", ".local/bin",
         [](auto fs) {
             const QString said = ShellConfigurator(fs, usualPlaces()).configureUvPath().value(0);
             return Written{said.startsWith(u"Configured"_s), said};
         }},
        {kZprofile,
         {},
         "export JAVA_HOME",
         [](auto fs) {
             const QString said = AfterInstallWrites(fs, usualPlaces()).setJavaHome();
             return Written{said.startsWith(u"Set JAVA_HOME"_s), said};
         }},
        {kZprofile, "export A=1\n", "shell environment",
         [](auto fs) {
             FakeProcessRunner shell;
             shell.setDefault(FakeProcessRunner::Answer{});
             const auto report = ShellConfigurator(fs, usualPlaces()).configure(shell);
             return Written{report.lines.value(0).startsWith(u"Configured"_s),
                            report.lines.join(u'\n')};
         }},
        {claudeNote, "# Mine\n", "## Development environment",
         [](auto fs) {
             const auto report = AgentEnvDoc(fs, usualPlaces()).document();
             return Written{report.ok, report.lines.join(u'\n')};
         }},
        {claudeNote,
         {},
         "## Development environment",
         [](auto fs) {
             const auto report = AgentEnvDoc(fs, usualPlaces()).document();
             return Written{report.ok, report.lines.join(u'\n')};
         }},
        {codexConfig, "model = \"o4\"\n", "[mcp_servers.exa]",
         [](auto fs) {
             const auto result =
                 MCPConfigWriter(fs, usualPlaces()).addToCodex(u"exa"_s, u"https://x"_s);
             return Written{result.succeeded, result.lines.join(u'\n')};
         }},
    };
    using When = AnotherWriter::When;
    for (const auto& writer : writers) {
        for (const auto& [times, when, canSwap] : {std::tuple{1, When::drafted, true},
                                                   {100, When::drafted, true},
                                                   {1, When::lastMoment, true},
                                                   {100, When::lastMoment, true},
                                                   {100, When::everyRename, true},
                                                   {1, When::lastMoment, false},
                                                   {100, When::everyRename, false},
                                                   {1, When::renamedOver, false},
                                                   {100, When::renamedOver, false},
                                                   {1, When::beforeRename, false},
                                                   {1, When::afterRename, false}}) {
            SCOPED_TRACE(writer.file.toStdString() + " " + writer.ours.toStdString() + " " +
                         std::to_string(times) + " " + std::to_string(int(when)) +
                         (canSwap ? "" : " without a swap"));
            auto sandbox = std::make_shared<SandboxFileSystem>(kHome);
            sandbox->createFolder(kHome + u"/.claude"_s);
            sandbox->createFolder(kHome + u"/.codex"_s);
            if (!writer.before.isNull())
                sandbox->createFile(writer.file, writer.before);

            const Written written = writer.run(
                std::make_shared<AnotherWriter>(sandbox, writer.file, times, when, canSwap));

            const QByteArray after = sandbox->contents(writer.file);
            EXPECT_TRUE(after.startsWith(writer.before + "# other\n")) << after.toStdString();
            EXPECT_EQ(after.count("# other\n"),
                      std::min(times, kWriteAttempts * (when == When::everyRename ? 2 : 1)));
            EXPECT_EQ(written.ok, times == 1) << written.said.toStdString();
            EXPECT_EQ(after.contains(writer.ours), written.ok) << after.toStdString();
            // Where it started again and succeeded, it says whose change it kept.
            EXPECT_EQ(written.said.contains(QFileInfo(writer.file).fileName() +
                                            u" while it was being updated; its change was kept."_s),
                      written.ok)
                << written.said.toStdString();
            if (!written.ok) {
                EXPECT_TRUE(written.said.contains(
                    QFileInfo(writer.file).fileName() +
                    u" changed while it was being updated, so nothing was written to it."_s))
                    << written.said.toStdString();
            }
        }
    }
}

// Each draft copy may be a whole private file (the config with its key): once the application
// starts again, or the writer runs again uncut, none is left beside the file it writes.
TEST(WritersKilledBeforeTheRename, LeaveNoDraftOnceRunAgain) {
    const QString codexConfig = kHome + "/.codex/config.toml";
    const struct {
        QString file;
        QStringList draft; // what the kill leaves, before the random part
        std::function<void(std::shared_ptr<FileSystemOperating>)> run;
    } writers[] = {
        {codexConfig,
         {".config.toml", ".config.toml.bak"},
         [](auto fs) {
             MCPConfigWriter(fs, usualPlaces()).addToCodex("exa", "https://x/?key=sk-secret");
         }},
        {kZprofile,
         {"..zprofile", "..zprofile.bak"},
         [](auto fs) {
             FakeProcessRunner shell;
             shell.setDefault(FakeProcessRunner::Answer{});
             ShellConfigurator(fs, usualPlaces()).configure(shell);
         }},
        {kHome + "/.claude/CLAUDE.md",
         {".CLAUDE.md"},
         [](auto fs) { AgentEnvDoc(fs, usualPlaces()).document(); }},
    };
    for (const auto& writer : writers) {
        auto sandbox = std::make_shared<SandboxFileSystem>(kHome);
        sandbox->createFile(codexConfig, "model = \"o4\"\n", 0600);
        sandbox->createFile(kZprofile, "export A=1\n");
        sandbox->createFolder(kHome + "/.claude");
        const QByteArray before = sandbox->contents(writer.file);
        auto left = [&] {
            QStringList names;
            for (const QString& name : sandbox->contentsOfDirectory(QFileInfo(writer.file).path()))
                if (name.contains(".tovr-"))
                    names << name.section(".tovr-", 0, 0);
            names.sort();
            return names;
        };
        EXPECT_EXIT(writer.run(std::make_shared<KilledAtRename>(sandbox)),
                    ::testing::ExitedWithCode(9), "");
        EXPECT_EQ(left(), writer.draft);
        // A draft is its writer's while that runs, known by its id and when it started: one
        // whose id another process has taken since is no one's.
        const QString draft = QFileInfo(writer.file).path() + "/." +
                              QFileInfo(writer.file).fileName() + ".tovr-%1-0123456789abc";
        sandbox->createFile(draft.arg(ownerTagOf(::getppid()).value_or("")));
        sandbox->createFile(draft.arg(QString::number(::getppid()) + ".1"));

        // The next start removes them before any write, but for the running one's.
        const QStringList live{"." + QFileInfo(writer.file).fileName()};
        RunLeftovers::remove(*sandbox, usualPlaces());
        EXPECT_EQ(left(), live) << writer.file.toStdString();
        writer.run(sandbox);
        EXPECT_EQ(left(), live) << writer.file.toStdString();
        EXPECT_NE(sandbox->contents(writer.file), before);
    }

    // In the temporary folder: the sudo helper's folder of a run killed while making it, and a
    // download of an ended run, go; a running one's, an untagged one and a link stay.
    auto sandbox = std::make_shared<SandboxFileSystem>(kHome);
    const PrivilegedExecutor killed{std::make_shared<KilledAtRename>(sandbox), nullptr};
    EXPECT_EXIT(killed.prepare("p"), ::testing::ExitedWithCode(9), "");
    const QString uuid = "-0E0F5A1C-3C43-4E0B-9B7A-2F5D8C1B7E21";
    const QString running = ownerTagOf(::getppid()).value_or("none");
    const QString ended = QString::number(::getppid()) + ".1";
    const QStringList kept{"qlm-priv-" + running + uuid, "qlm-priv" + uuid,
                           "tovr-download-" + running + "-Ab12Cd",
                           "tovr-download-" + ended + "-Xy56Zw"};
    for (const QString& name : kept.mid(0, 2))
        sandbox->createFile("/tmp/" + name + "/askpass.sh");
    sandbox->createFile("/tmp/" + kept[2]);
    sandbox->createSymlink("/tmp/" + kept[3], "/tmp/" + kept[2]);
    sandbox->createFile("/tmp/tovr-download-" + ended + "-Ef34Gh");
    ASSERT_EQ(sandbox->contentsOfDirectory("/tmp").size(), 6);
    RunLeftovers::remove(*sandbox, usualPlaces());
    QStringList left = sandbox->contentsOfDirectory("/tmp");
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
}

// Two writers of this application at once, and one of another copy of it, which no lock inside
// this one holds back: every line one says it added is there, on a disk that cannot swap two
// files too.
TEST_F(ZprofileFixesTest, TwoWritersAtOnceLoseNoLineTheyReported) {
    for (const bool canSwap : {true, false}) {
        fs_->changeNamesWith([canSwap](LiveFileSystem::NameChange how, const QByteArray& from,
                                       const QByteArray& to) {
            using NameChange = LiveFileSystem::NameChange;
            if (!canSwap && (how == NameChange::exchange || how == NameChange::createOnly))
                return errno = EINVAL, -1;
            return LiveFileSystem::changeNameNatively(how, from, to);
        });
        fs_->createFile(kZprofile, "export A=1\n");
        std::atomic<int> reported{0};
        QStringList added[3];
        auto appendAll = [&](int one) {
            for (int i = 0; i < 15; ++i) {
                const QString line = u"export W%1_%2=1"_s.arg(one).arg(i);
                try {
                    writer().append(line, line, line, true);
                    added[one] << line;
                    ++reported;
                } catch (const Error&) {
                }
            }
        };
        int said[2];
        ASSERT_EQ(::pipe(said), 0);
        const pid_t other = ::fork();
        if (other == 0) {
            appendAll(2);
            const QByteArray lines = added[2].join(u'\n').toUtf8();
            ::_exit(::write(said[1], lines.constData(), size_t(lines.size())) == lines.size() ? 0
                                                                                              : 1);
        }
        ::close(said[1]);
        {
            const JoiningThread first([&] { appendAll(0); });
            const JoiningThread second([&] { appendAll(1); });
        }
        QByteArray lines;
        char buffer[4096];
        for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;)
            lines.append(buffer, n);
        ::close(said[0]);
        // Its exit says nothing more: a sanitizer may report the threads it was forked without.
        ASSERT_EQ(::waitpid(other, nullptr, 0), other);
        added[2] = QString::fromUtf8(lines).split(u'\n', Qt::SkipEmptyParts);
        const QString after = QString::fromUtf8(zprofile());
        EXPECT_GT(reported.load() + added[2].size(), 15);
        for (const QStringList& lines : added)
            for (const QString& line : lines)
                EXPECT_TRUE(after.contains(line)) << line.toStdString() << canSwap;
    }
}
