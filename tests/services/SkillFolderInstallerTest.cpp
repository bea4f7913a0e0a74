/*
 * Exercises SkillFolderInstaller against a sandboxed home. It copies a skill folder into each
 * agent's skills folder that is present, or whose executable is found. It refuses bad names and
 * sources, reports copies already there or broken entries, and takes back only what a failed run
 * made. Wrapping file systems fail, throw or remove items at chosen moments, so the tests can
 * check what is left after each interruption. The SkillFetch fixture instead runs real git against
 * a local repository under a temporary HOME and TMPDIR, checking that a pinned partial clone is
 * installed and nothing stays in the temporary folder.
 */
#include "services/SkillFolderInstaller.h"
#include "platform/DraftFiles.h"
#include "platform/LiveFileSystem.h"
#include "platform/LiveProcessRunner.h"
#include "platform/ResourceLocator.h"
#include "support/CreationModes.h"
#include "support/FailingFileSystem.h"
#include "support/FakeProcessRunner.h"
#include "support/SandboxFileSystem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovr;
using namespace tovr::test;

namespace {

// The home and the skill source as the installer sees them. The sandbox maps them under its own
// root, and hostPath gives the real path when a system call needs one.
const QString kHome = "/Users/dev";
const QString kSource = "/src/demo";

// Builds a sandbox whose home holds the given agent folders, named relative to kHome, and a source
// skill with a SKILL.md, a dot-file and a nested script. Modes 0664 and 0777 let the tests check
// that group and other write bits are dropped while execute bits are kept: run.sh is expected to
// land as 0755.
std::shared_ptr<SandboxFileSystem> homeWith(const QStringList& configDirs) {
    auto fs = std::make_shared<SandboxFileSystem>(kHome);
    for (const auto& dir : configDirs)
        fs->createFolder(kHome + "/" + dir);
    // Writable by others, as a clone under a loose umask leaves them; no copy may be.
    fs->createFile(kSource + "/SKILL.md", "---\nname: demo\n---\n", 0664);
    // The dot-file checks that hidden entries are copied along with the rest.
    fs->createFile(kSource + "/.hidden", "h");
    fs->createFile(kSource + "/scripts/run.sh", "echo hi\n", 0777);
    return fs;
}

// A crash, as far as the installer can tell: the write throws what no handler catches; or,
// with `outOfMemory`, the allocation failure that any call may meet.
struct Crash {};
// Passes every call to the wrapped file system except writes whose path ends with crashOn_, which
// throw. With outOfMemory_ set the throw is std::bad_alloc, which install is expected to turn into
// a report; otherwise it is Crash, which escapes install entirely.
class CrashingFileSystem final : public ForwardingFileSystem {
public:
    CrashingFileSystem(std::shared_ptr<FileSystemOperating> inner, QString crashOn,
                       bool outOfMemory = false)
        : ForwardingFileSystem(std::move(inner)), crashOn_(std::move(crashOn)),
          outOfMemory_(outOfMemory) {}
    void writeDataWithMode(const QByteArray& data, const QString& p, int mode) override {
        // Both branches test the same suffix, so the out-of-memory case must be checked first or
        // it would never be reached.
        if (p.endsWith(crashOn_) && outOfMemory_)
            throw std::bad_alloc();
        if (p.endsWith(crashOn_))
            throw Crash{};
        inner_->writeDataWithMode(data, p, mode);
    }

private:
    QString crashOn_;
    bool outOfMemory_;
};

// The copy being built is taken away before it is put in place, as another program might.
class VanishingCopy final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    // Deletes the item just before moving it, so the inner move fails on a missing source while
    // the staging step before it had succeeded.
    void moveItem(const QString& from, const QString& to) override {
        inner_->removeItem(from);
        inner_->moveItem(from, to);
    }
};

// A small file system of its own mounted at `path` (another volume), for as long as this
// lives: on Linux a tmpfs, which needs the superuser; on a Mac a RAM disk.
struct OtherVolume {
    // why_ stays empty only when the mount succeeded; otherwise it holds the reason so the test
    // can skip rather than fail.
    explicit OtherVolume(const QString& path) : path_(QFile::encodeName(path)) {
#ifdef __linux__
        if (::mount("tmpfs", path_.constData(), "tmpfs", 0, "size=1m,mode=0755") != 0)
            why_ = std::string("cannot mount a tmpfs here (") + std::strerror(errno) + ")";
#else
        QProcess sh;
        // The shell script attaches a RAM disk, prints its device on stdout, then formats it and
        // mounts it at the path passed as $0. Every other output goes to stderr, so stdout holds
        // only the device name.
        sh.start("/bin/sh", {"-c", R"(d=$(hdiutil attach -nomount ram://16384) && echo $d &&
            newfs_hfs $d >&2 && diskutil mount -mountPoint "$0" $d >&2)",
                             path});
        // If the shell hasn't finished within 60 seconds, device_ stays empty and the volume
        // counts as not made.
        device_ = sh.waitForFinished(60000) ? sh.readAllStandardOutput().trimmed() : "";
        if (sh.exitCode() != 0 || device_.isEmpty())
            why_ = "cannot make a RAM disk here: " + sh.readAllStandardError().toStdString();
#endif
    }
    // Unmounts only what was made. On Linux the detach is lazy (MNT_DETACH), so a busy mount
    // doesn't block teardown. On a Mac the device is detached whenever one was attached, even if a
    // later step of the script failed.
    ~OtherVolume() {
#ifdef __linux__
        if (why_.empty())
            ::umount2(path_.constData(), MNT_DETACH);
#else
        if (!device_.isEmpty())
            QProcess::execute("hdiutil", {"detach", "-quiet", "-force", device_});
#endif
    }
    // path_ is the mount point in the file system's own encoding; device_ is used only on a Mac.
    QByteArray path_, device_;
    std::string why_; // empty once mounted
};

} // namespace

// Also checks how isInstalled relates to agents arriving: it is true only while every present
// agent has the skill.
TEST(SkillFolderInstaller, CopiesIntoEveryPresentAgentAndNeverOverAnExistingCopy) {
    auto fs = homeWith({".claude", ".agents"});
    const SkillFolderInstaller installer{fs, usualPlaces()};
    EXPECT_FALSE(installer.isInstalled("demo"));

    EXPECT_EQ(installer.install(kSource, "demo"),
              (WriterReport{{"Installed demo for Claude, Zed."}, true}));
    for (const QString dir : {"/.claude/skills/demo", "/.agents/skills/demo"}) {
        EXPECT_EQ(fs->contents(kHome + dir + "/SKILL.md"), "---\nname: demo\n---\n");
        EXPECT_EQ(fs->contents(kHome + dir + "/.hidden"), "h");
        EXPECT_EQ(fs->contents(kHome + dir + "/scripts/run.sh"), "echo hi\n");
        // The source script was 0777; the copy keeps its execute bits but loses group and other
        // write, giving 0755.
        EXPECT_EQ(fs->attributesOfItem(kHome + dir + "/scripts/run.sh").posixPermissions, 0755);
    }
    // No folder is made for an agent that isn't present.
    EXPECT_FALSE(fs->fileExists(kHome + "/.codex"));
    EXPECT_TRUE(installer.isInstalled("demo"));

    // Codex arrives later; the user had edited Claude's copy, which stays as it is.
    fs->createFolder(kHome + "/.codex");
    // The new agent lacks the skill, so isInstalled turns false even though the other copies
    // remain.
    EXPECT_FALSE(installer.isInstalled("demo"));
    fs->createFile(kHome + "/.claude/skills/demo/SKILL.md", "mine");
    EXPECT_EQ(
        installer.install(kSource, "demo").lines,
        (QStringList{"Installed demo for Codex.", "Claude, Zed already had demo — left as is."}));
    EXPECT_EQ(fs->contents(kHome + "/.claude/skills/demo/SKILL.md"), "mine");
    EXPECT_TRUE(installer.isInstalled("demo"));
}

// An agent counts as present when its executable is found where usualPlaces() looks, even with no
// folder in the home; the install then creates that agent's folder path itself.
TEST(SkillFolderInstaller, AnAgentJustInstalledCountsBeforeItHasMadeItsFolder) {
    auto fs = homeWith({});
    fs->createExecutable("/opt/homebrew/bin/claude");
    fs->createExecutable("/usr/local/bin/codex");
    const SkillFolderInstaller installer{fs, usualPlaces()};
    EXPECT_FALSE(installer.isInstalled("demo"));

    EXPECT_EQ(installer.install(kSource, "demo"),
              (WriterReport{{"Installed demo for Claude, Codex."}, true}));
    EXPECT_EQ(fs->contents(kHome + "/.claude/skills/demo/SKILL.md"), "---\nname: demo\n---\n");
    EXPECT_EQ(fs->contents(kHome + "/.codex/skills/demo/SKILL.md"), "---\nname: demo\n---\n");
    EXPECT_TRUE(installer.isInstalled("demo"));
}

// With no agent present the run succeeds but installs nothing. A failed location lookup, a missing
// or non-folder source, a source without a regular SKILL.md, or a name that isn't one plain folder
// name each fail without creating anything.
TEST(SkillFolderInstaller, NothingToDoOrNothingToCopy) {
    auto none = homeWith({});
    EXPECT_EQ(SkillFolderInstaller(none, usualPlaces()).install(kSource, "demo"),
              (WriterReport{{"No AI agent is set up yet — nothing to install demo into."}, true}));
    EXPECT_FALSE(SkillFolderInstaller(none, usualPlaces()).isInstalled("demo"));

    auto claude = homeWith({".claude"});
    SkillFolderInstaller untold{claude, usualPlaces()};
    untold.locations.unanswered = true;
    EXPECT_FALSE(untold.install(kSource, "demo").ok);
    EXPECT_FALSE(claude->fileExists(kHome + "/.claude/skills/demo"));
    EXPECT_EQ(SkillFolderInstaller(claude, usualPlaces()).install("/src/missing", "demo"),
              (WriterReport{{"Couldn't find the skill files for demo."}, false}));
    // A file given as the source is refused as well.
    EXPECT_EQ(SkillFolderInstaller(claude, usualPlaces()).install(kSource + "/SKILL.md", "demo").ok,
              false);

    // Without a SKILL.md of its own no agent would load it, and a name that is no plain folder
    // would put it elsewhere: nothing is installed or left behind for a next run to trip on.
    claude->createSymlink("/src/linked/SKILL.md", kSource + "/SKILL.md");
    QList<std::tuple<QString, QString, QString>> refused{
        {kSource + "/scripts", "demo", "its files have no SKILL.md."},
        {"/src/linked", "demo", "its SKILL.md is a link, and links aren't copied."}};
    // The empty name, "..", a leading dot, a slash, a path climbing upward and a line break all
    // get the same sentence.
    for (const QString name : {"", "..", ".demo", "a/b", "../../evil", "line\nbreak"})
        refused.append({kSource, name, "its name can't be a folder's name."});
    for (const auto& [source, name, why] : refused)
        EXPECT_EQ(SkillFolderInstaller(claude, usualPlaces()).install(source, name),
                  (WriterReport{{"Couldn't install " + name + ": " + why}, false}));
    // After every refusal the home still holds only .claude, with no skills folder inside it.
    EXPECT_EQ(claude->contentsOfDirectory(kHome), QStringList{".claude"});
    EXPECT_EQ(claude->contentsOfDirectory(kHome + "/.claude"), QStringList());
}

// The agents are tried in order. The .claude one already has the skill, the .codex one breaks, and
// the .agents one already has a skills folder holding another skill.
TEST(SkillFolderInstaller, AFailedCopyTakesBackOnlyWhatThisRunMade) {
    auto sandbox = homeWith({".claude", ".codex", ".agents"});
    sandbox->createFolder(kHome + "/.agents/skills/other");
    sandbox->createFile(kHome + "/.claude/skills/demo/SKILL.md", "mine");
    // Codex's copy breaks after its first files; Zed's keeps its skills folder.
    auto fs = std::make_shared<FailingFileSystem>(sandbox, "/scripts/run.sh");
    // The first failure ends the run. The report holds only the failure sentence, .codex goes back
    // to empty because its skills folder was made by this run, and .agents is never reached.
    const auto report = SkillFolderInstaller(fs, usualPlaces()).install(kSource, "demo");
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.lines, QStringList{"Couldn't install demo: No space left on device"});
    EXPECT_EQ(sandbox->contentsOfDirectory(kHome + "/.codex"), QStringList());
    EXPECT_FALSE(sandbox->fileExists(kHome + "/.agents/skills/demo")); // never tried
    EXPECT_TRUE(sandbox->fileExists(kHome + "/.agents/skills/other"));
    EXPECT_FALSE(SkillFolderInstaller(sandbox, usualPlaces()).isInstalled("demo"));

    // With a skills folder the user already had, only the skill's own folder goes.
    sandbox->createFile(kHome + "/.codex/skills/demo/SKILL.md", "theirs");
    EXPECT_FALSE(SkillFolderInstaller(fs, usualPlaces()).install(kSource, "demo").ok);
    EXPECT_EQ(sandbox->contentsOfDirectory(kHome + "/.agents"), QStringList{"skills"});
    EXPECT_EQ(sandbox->contentsOfDirectory(kHome + "/.agents/skills"), QStringList{"other"});

    // Without the failing wrapper the same install succeeds for the one agent still lacking the
    // skill and lists the others as left as is.
    EXPECT_EQ(
        SkillFolderInstaller(sandbox, usualPlaces()).install(kSource, "demo").lines,
        (QStringList{"Installed demo for Zed.", "Claude, Codex already had demo — left as is."}));

    // The sentence names where the skill goes, as the user knows it, not where it was built.
    auto fresh = homeWith({".claude"});
    // The message shows the destination with the home written as ~, not the staging folder the
    // move started from.
    EXPECT_EQ(SkillFolderInstaller(std::make_shared<VanishingCopy>(fresh), usualPlaces())
                  .install(kSource, "demo"),
              (WriterReport{{"Couldn't install demo: Cannot move ~/.claude/skills/demo: No such "
                             "file or directory"},
                            false}));
}

// The Crash escapes install and leaves a staging folder behind. The checks below show that such
// leftovers are never taken for the skill, and that the next run clears those whose builder is
// gone.
TEST(SkillFolderInstaller, ACopyCutShortIsNeverTakenForTheSkillAndTheNextRunCompletesIt) {
    auto sandbox = homeWith({".codex"});
    // The program ends in the middle of the copy, after SKILL.md: nothing else runs.
    auto crashing = std::make_shared<CrashingFileSystem>(sandbox, "/scripts/run.sh");
    EXPECT_THROW(SkillFolderInstaller(crashing, usualPlaces()).install(kSource, "demo"), Crash);
    EXPECT_FALSE(SkillFolderInstaller(sandbox, usualPlaces()).isInstalled("demo"));

    // A copy a running builder makes stays; one whose builder ended, or lost its id, does not.
    const QString uuid = "/.demo.tovr-partial-%1-0E0F5A1C-3C43-4E0B-9B7A-2F5D8C1B7E21";
    // This staging folder carries the tag ownerTagOf gives for the test's parent process, which is
    // still running, so the next run is expected to keep it.
    const QString building = uuid.arg(ownerTagOf(::getppid()).value_or("none"));
    sandbox->createFile(kHome + "/.codex/skills" + building + "/demo/SKILL.md", "building");
    // One tag is a process id near INT_MAX; the other is the parent's id with a ".1" suffix. The
    // test expects both folders to be removed, unlike the one built from ownerTagOf.
    for (const QString& gone : {QString::number(INT_MAX - 1), QString("%1.1").arg(::getppid())})
        sandbox->createFile(kHome + "/.codex/skills" + uuid.arg(gone) + "/demo/SKILL.md");
    EXPECT_EQ(SkillFolderInstaller(sandbox, usualPlaces()).install(kSource, "demo"),
              (WriterReport{{"Installed demo for Codex."}, true}));
    EXPECT_EQ(sandbox->contents(kHome + "/.codex/skills/demo/scripts/run.sh"), "echo hi\n");
    // What the cut-short run had built is gone.
    EXPECT_EQ(sandbox->contentsOfDirectory(kHome + "/.codex"), QStringList{"skills"});
    QStringList left = sandbox->contentsOfDirectory(kHome + "/.codex/skills");
    left.sort();
    // Sorted because directory listing order is not fixed; mid(1) drops the leading slash of
    // building.
    EXPECT_EQ(left, (QStringList{building.mid(1), "demo"}));

    // Running out of memory, or a named pipe among the files, fails with a sentence and
    // leaves nothing half-built; a copy whose SKILL.md is a named pipe is not the skill.
    auto starved = homeWith({".codex"});
    // The bad_alloc on run.sh is caught and turned into a sentence, and .codex is emptied again.
    EXPECT_EQ(
        SkillFolderInstaller(std::make_shared<CrashingFileSystem>(starved, "/run.sh", true),
                             usualPlaces())
            .install(kSource, "demo"),
        (WriterReport{{"Couldn't install demo: There wasn't enough memory to finish."}, false}));
    EXPECT_EQ(starved->contentsOfDirectory(kHome + "/.codex"), QStringList());
    // mkfifo needs the real path behind the sandbox path. With a pipe among the source files, the
    // copy fails with a sentence naming the source path.
    ASSERT_EQ(::mkfifo(QFile::encodeName(starved->hostPath(kSource + "/scripts/fifo")), 0644), 0);
    EXPECT_EQ(SkillFolderInstaller(starved, usualPlaces()).install(kSource, "demo"),
              (WriterReport{{"Couldn't install demo: /src/demo/scripts/fifo is a named pipe, not "
                             "a regular file, so it was left alone."},
                            false}));
    EXPECT_EQ(starved->contentsOfDirectory(kHome + "/.codex"), QStringList());
    // A named pipe standing as SKILL.md in the installed folder's place does not make the skill
    // count as installed.
    starved->createFolder(kHome + "/.codex/skills/demo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(starved->hostPath(kHome + "/.codex/skills/demo/SKILL.md")),
                       0644),
              0);
    EXPECT_FALSE(SkillFolderInstaller(starved, usualPlaces()).isInstalled("demo"));

    // Claude's skills on another volume, through a link: the copy is built on that volume and
    // renamed into place there, so nothing is ever written where the skill stands. Under
    // umask 000 all that is made is writable by its owner alone; a script stays executable.
    auto volume = homeWith({".claude", ".agents"});
    // /Volumes is created in the sandbox and the other volume is mounted at its real path. The
    // test skips where mounting isn't possible, for example without the superuser on Linux.
    OtherVolume other(volume->hostPath(volume->createFolder("/Volumes")));
    if (!other.why_.empty())
        GTEST_SKIP() << other.why_;
    // ~/.claude/skills becomes a link to a folder on the other volume, so the copy for .claude has
    // to be staged on that volume.
    volume->createSymlink(kHome + "/.claude/skills", volume->createFolder("/Volumes/dotfiles"));
    {
        CreationModes modes(*volume);
        EXPECT_EQ(SkillFolderInstaller(volume, usualPlaces()).install(kSource, "demo"),
                  (WriterReport{{"Installed demo for Claude, Zed."}, true}));
        EXPECT_EQ(modes.of(kHome + "/.claude/skills/demo/SKILL.md"), QList<int>());
        EXPECT_EQ(modes.of(kHome + "/.agents/skills"), QList<int>{0755});
    }
    // Only the skill's folder remains on the other volume; no staging folder is left there.
    EXPECT_EQ(volume->contentsOfDirectory("/Volumes/dotfiles"), QStringList{"demo"});
    for (const QString dir : {"/.claude/skills/demo", "/.agents/skills/demo"}) {
        // Folders at 0755 and SKILL.md at 0644 despite umask 000 show the installer sets modes
        // itself; run.sh keeps its execute bits.
        EXPECT_EQ(volume->attributesOfItem(kHome + dir).posixPermissions, 0755);
        EXPECT_EQ(volume->attributesOfItem(kHome + dir + "/SKILL.md").posixPermissions, 0644);
        EXPECT_EQ(volume->attributesOfItem(kHome + dir + "/scripts/run.sh").posixPermissions, 0755);
    }
}

// A link with a missing target, or a folder with no SKILL.md where the skill belongs, blocks only
// that agent. The install goes on for the others, says how to unblock each blocked one, and ok is
// false.
TEST(SkillFolderInstaller, ABrokenEntryWhereTheSkillBelongsIsReportedAndLeftAlone) {
    auto fs = homeWith({".claude", ".codex", ".agents"});
    fs->createSymlink(kHome + "/.claude/skills/demo", kHome + "/dotfiles/skills/demo");
    fs->createFile(kHome + "/.codex/skills/demo/notes.md", "mine");
    const SkillFolderInstaller installer{fs, usualPlaces()};
    EXPECT_FALSE(installer.isInstalled("demo"));

    EXPECT_EQ(installer.install(kSource, "demo"),
              (WriterReport{{"Installed demo for Zed.",
                             "~/.claude/skills/demo is a link to something that is missing — left "
                             "as is. Remove it and run this again to install demo for Claude.",
                             "~/.codex/skills/demo is there but has no SKILL.md — left as is. "
                             "Remove it and run this again to install demo for Codex."},
                            false}));
    EXPECT_EQ(fs->attributesOfItem(kHome + "/.claude/skills/demo").type, FileType::symbolicLink);
    EXPECT_EQ(fs->contentsOfDirectory(kHome + "/.codex/skills/demo"), QStringList{"notes.md"});
    EXPECT_FALSE(installer.isInstalled("demo"));
}

// Links in the source are skipped whether they lead to a file outside, a folder outside or a
// sibling inside. attributesOfItem throws for each in the copy, so no entry of any type was made
// there.
TEST(SkillFolderInstaller, SymbolicLinksAreNeverFollowed) {
    auto fs = homeWith({".claude"});
    fs->createFile(kHome + "/.ssh/id_ed25519", "secret");
    fs->createSymlink(kSource + "/key", kHome + "/.ssh/id_ed25519");
    fs->createSymlink(kSource + "/ssh", kHome + "/.ssh");
    fs->createSymlink(kSource + "/inside", "SKILL.md");
    ASSERT_TRUE(SkillFolderInstaller(fs, usualPlaces()).install(kSource, "demo").ok);
    const QString copy = kHome + "/.claude/skills/demo";
    EXPECT_TRUE(fs->fileExists(copy + "/SKILL.md"));
    for (const QString name : {"/key", "/ssh", "/inside"})
        EXPECT_THROW(fs->attributesOfItem(copy + name), SystemError) << name.toStdString();
}

// Each bundled catalogue skill must have a SKILL.md in the app's resources whose front matter
// opens with its slug. The file is placed in the sandbox under /app/Resources and installed from
// there.
TEST(SkillFolderInstaller, BundledSkillsOfTheCatalogueAreInTheResources) {
    const QString resources = resourcesDirectory();
    auto fs = std::make_shared<SandboxFileSystem>(kHome);
    fs->createFolder(kHome + "/.claude");
    // The sandbox maps paths under its root; the resources are copied in at the same path.
    LiveFileSystem live;
    FakeProcessRunner process;
    int bundled = 0;
    for (const auto& skill : AgentSkill::catalog(true)) {
        const auto* bundle = skill.source.as<AgentSkill::Source::Bundle>();
        if (!bundle)
            continue;
        ++bundled;
        const QString skillMd = resources + "/skills/" + bundle->name + "/SKILL.md";
        const QString text = live.readText(skillMd);
        EXPECT_TRUE(text.startsWith("---\nname: " + skill.slug + "\ndescription: "))
            << skillMd.toStdString();
        fs->createFile("/app/Resources/skills/" + bundle->name + "/SKILL.md", text.toUtf8());

        const auto report =
            SkillFolderInstaller(fs, usualPlaces()).installSkill(skill, "/app/Resources", process);
        EXPECT_EQ(report, (WriterReport{{"Installed " + skill.slug + " for Claude."}, true}));
        EXPECT_EQ(fs->contents(kHome + "/.claude/skills/" + skill.slug + "/SKILL.md"),
                  text.toUtf8());
    }
    // The catalogue is expected to hold exactly two bundled skills; adding or removing one means
    // changing this count.
    EXPECT_EQ(bundled, 2);

    // The bundle named gone has no SKILL.md under the sandbox's resources.
    const AgentSkill missing{"gone", "Gone", "", AgentSkill::Source::bundle("gone"), false, false};
    EXPECT_EQ(
        SkillFolderInstaller(fs, usualPlaces()).installSkill(missing, "/app/Resources", process),
        (WriterReport{{"Couldn't find the bundled gone skill in the app — this build may "
                       "be missing its skill resources."},
                      false}));
    // Bundled skills are installed without starting any process, even when one fails.
    EXPECT_TRUE(process.calls().isEmpty());
}

// Each value is wrapped in single quotes, and an embedded quote becomes '\'' (close, escaped
// quote, reopen), so the shell reads each value as one unchanged word. The clone fetches no blobs
// and checks out nothing until the pinned revision is checked out.
TEST(SkillFolderInstaller, CloneCommandQuotesEveryValue) {
    EXPECT_EQ(SkillFolderInstaller::cloneCommand("https://github.com/o/r", "/tmp/it's", "ab'c"),
              "git clone --filter=blob:none --no-checkout 'https://github.com/o/r' '/tmp/it'\\''s' "
              "&& git -C '/tmp/it'\\''s' checkout 'ab'\\''c'");
}

// A real partial clone of a fixture repository through the login shell.
class SkillFetch : public ::testing::Test {
protected:
    // Points HOME, TMPDIR and git's config away from the user's own, then builds a repository at
    // remote/owner/skills with two commits. pin_ is the first commit, so a correct install reads
    // "first" and lacks later.md. The first commit also holds a link to a file outside the
    // repository, and a root SKILL.md for the whole-repository case.
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        home_ = root_.filePath("home");
        tmp_ = root_.filePath("tmp");
        repo_ = root_.filePath("remote/owner/skills");
        QDir().mkpath(home_ + "/.claude");
        QDir().mkpath(tmp_);
        QDir().mkpath(repo_);
        save("HOME", home_);
        save("TMPDIR", tmp_);
        // GIT_CONFIG_NOSYSTEM makes git skip the system-wide config, so only the fixture's
        // .gitconfig applies.
        save("GIT_CONFIG_NOSYSTEM", "1");
        write(home_ + "/.gitconfig", "[user]\n\tname = Test\n\temail = test@example.com\n[init]\n"
                                     "\tdefaultBranch = main\n[advice]\n\tdetachedHead = false\n");

        git({"init", "-q"});
        // Lets the local repository honour --filter=blob:none; otherwise git warns that filtering
        // isn't recognized, which the first fetch test checks for.
        git({"config", "uploadpack.allowFilter", "true"});
        write(repo_ + "/skills/demo/SKILL.md", "---\nname: demo\n---\nfirst\n");
        write(repo_ + "/skills/demo/.config", "c");
        write(root_.filePath("outside.txt"), "not yours");
        QFile::link(root_.filePath("outside.txt"), repo_ + "/skills/demo/leak");
        write(repo_ + "/SKILL.md", "---\nname: everything\n---\n");
        git({"add", "-A"});
        git({"commit", "-qm", "first"});
        pin_ = git({"rev-parse", "HEAD"}).trimmed();
        write(repo_ + "/skills/demo/SKILL.md", "---\nname: demo\n---\nsecond\n");
        write(repo_ + "/skills/demo/later.md", "later");
        git({"add", "-A"});
        git({"commit", "-qm", "second"});
    }

    // Restores in reverse order, so a name saved twice ends at its first, original value; names
    // that weren't set before are unset again.
    void TearDown() override {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }

    // Records whether the variable was set, and its value, before overwriting it, so TearDown can
    // put it back.
    void save(const QByteArray& name, const QString& value) {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name.constData())
                                      ? std::optional(qgetenv(name.constData()))
                                      : std::nullopt);
        qputenv(name.constData(), value.toUtf8());
    }

    // Creates parent folders first. ASSERT in a void helper only returns from the helper, so a
    // failed open skips the write while the test carries on.
    static void write(const QString& path, const QByteArray& text) {
        QDir().mkpath(path.left(path.lastIndexOf('/')));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Runs /usr/bin/git -C repo_ with the given arguments and records a failure, with git's
    // stderr, on a non-zero exit. It returns stdout, which SetUp uses to read the pinned revision.
    QString git(QStringList arguments) {
        arguments.prepend(repo_);
        arguments.prepend("-C");
        const ProcessResult r = LiveProcessRunner().run("/usr/bin/git", arguments);
        EXPECT_EQ(r.exitCode, 0) << r.stderr_.toStdString();
        return r.stdout_;
    }

    SkillFolderInstaller installer() const {
        return {std::make_shared<LiveFileSystem>(), usualPlaces(),
                "file://" + root_.filePath("remote") + "/"};
    }

    // Lists everything left in TMPDIR, hidden entries included; each fetch test expects it empty
    // whether the run succeeded or failed.
    QStringList leftInTmp() const {
        return QDir(tmp_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir root_;
    QString home_, tmp_, repo_, pin_;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// The copy must match the pinned first commit, keep dot-files and leave out the outside link.
// Every reported line must also reach the callback, in the same order.
TEST_F(SkillFetch, ClonesWithoutBlobsAndInstallsThePinnedRevision) {
    const AgentSkill skill{"demo", "Demo",
                           "",     AgentSkill::Source::fetch("owner/skills", "skills/demo", pin_),
                           false,  true};
    LiveProcessRunner process;
    QStringList streamed;
    const auto report =
        installer().installSkill(skill, {}, process, [&](const QString& l) { streamed << l; });
    ASSERT_TRUE(report.ok) << report.lines.join("\n").toStdString();
    EXPECT_EQ(report.lines.first(), "Fetching the Demo skill from owner/skills…");
    EXPECT_EQ(report.lines.last(), "Installed demo for Claude.");
    EXPECT_EQ(streamed, report.lines);
    // Git warns when the server ignores the filter; the fixture honours it.
    EXPECT_FALSE(report.lines.join("\n").contains("filtering not recognized"));

    const QString copy = home_ + "/.claude/skills/demo";
    LiveFileSystem fs;
    EXPECT_EQ(fs.readData(copy + "/SKILL.md"), "---\nname: demo\n---\nfirst\n");
    EXPECT_EQ(fs.readData(copy + "/.config"), "c");
    EXPECT_FALSE(QFileInfo::exists(copy + "/later.md"));
    // Both are checked because exists() follows links and is false for a dangling one.
    EXPECT_FALSE(QFileInfo(copy + "/leak").exists() || QFileInfo(copy + "/leak").isSymLink());
    EXPECT_EQ(leftInTmp(), QStringList());
}

// A subpath of "." installs the whole checkout, its .git folder included.
TEST_F(SkillFetch, TheWholeRepositoryWhenTheSubpathIsItsRoot) {
    const AgentSkill skill{"everything", "Everything",
                           "",           AgentSkill::Source::fetch("owner/skills", ".", pin_),
                           false,        true};
    LiveProcessRunner process;
    ASSERT_TRUE(installer().installSkill(skill, {}, process).ok);
    const QString copy = home_ + "/.claude/skills/everything";
    EXPECT_TRUE(QFileInfo(copy + "/.git").isDir());
    EXPECT_TRUE(QFileInfo(copy + "/skills/demo/SKILL.md").isFile());
    EXPECT_EQ(leftInTmp(), QStringList());
}

// An unknown pin fails the fetch and leaves no skills folder. A subpath that is absent, climbs out
// of the clone or is absolute fails as missing files. Every case leaves TMPDIR empty.
TEST_F(SkillFetch, AMissingPinOrSubpathFailsCleanly) {
    LiveProcessRunner process;
    const AgentSkill badPin{"demo",
                            "Demo",
                            "",
                            AgentSkill::Source::fetch("owner/skills", "skills/demo",
                                                      "0123456789abcdef0123456789abcdef01234567"),
                            false,
                            true};
    const auto report = installer().installSkill(badPin, {}, process);
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.lines.last(), "Couldn't fetch demo from owner/skills.");
    EXPECT_EQ(leftInTmp(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(home_ + "/.claude/skills"));

    for (const QString subpath : {"skills/none", "../../outside.txt", "/etc"}) {
        const AgentSkill badPath{"demo", "Demo",
                                 "",     AgentSkill::Source::fetch("owner/skills", subpath, pin_),
                                 false,  true};
        const auto missing = installer().installSkill(badPath, {}, process);
        EXPECT_FALSE(missing.ok);
        EXPECT_EQ(missing.lines.last(), "Couldn't find the skill files for demo.");
        EXPECT_EQ(leftInTmp(), QStringList());
    }

    // The clone's folder is named after the skill: a path there is refused before the clone.
    const AgentSkill oddName{"a/b", "Demo", "", badPin.source, false, true};
    // The refusal comes before any git call, so the report holds only that sentence, with no
    // fetching line.
    EXPECT_EQ(installer().installSkill(oddName, {}, process).lines,
              QStringList{"Couldn't install a/b: its name can't be a folder's name."});
    EXPECT_EQ(leftInTmp(), QStringList());
}
