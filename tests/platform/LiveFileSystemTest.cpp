/*
 * Exercises the file-system layer through SandboxFileSystem, which serves Mac-style paths from a
 * host folder of its own (hostPath prefixes root), and through LiveFileSystem for the real home
 * and temporary folders. The tests cover whole-file writes through symlinks, the modes files and
 * folders are born with, and refusals to replace folders, pipes or read-only files. They also
 * cover UTF-8 and size limits on reads, listing, creating, removing, moving and attributes.
 * CreationModes is built after each test's setup and read with of(path), which the tests expect to
 * give one mode per creation.
 */
#include "platform/LiveFileSystem.h"
#include "platform/Error.h"
#include "support/CreationModes.h"
#include "support/SandboxFileSystem.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovr;
using tovr::test::CreationModes;
using tovr::test::SandboxFileSystem;

namespace {

// umask can only be read by setting it, so 022 is set briefly and the old mask, returned by that
// call, is put back at once; with a mask of 022 in force the result is 022.
int currentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<int>(mask);
}

} // namespace

TEST(LiveFileSystem, AtomicWriteThroughASymlinkKeepsTheLinkAndTheTargetsMode) {
    SandboxFileSystem fs;
    fs.createFile("/Users/dev/dotfiles/zshrc", "old\n", 0640);
    fs.createSymlink("/Users/dev/.zshrc", "/Users/dev/dotfiles/zshrc");

    // The write goes through the link to the dotfiles file, which must end with the new text and
    // its 0640 mode while .zshrc stays a link.
    fs.write("new\n", "/Users/dev/.zshrc", true);

    EXPECT_EQ(fs.attributesOfItem("/Users/dev/.zshrc").type, FileType::symbolicLink);
    EXPECT_EQ(fs.readText("/Users/dev/dotfiles/zshrc"), "new\n");
    EXPECT_EQ(fs.readText("/Users/dev/.zshrc"), "new\n");
    EXPECT_EQ(fs.attributesOfItem("/Users/dev/dotfiles/zshrc").posixPermissions, 0640);
    // No temporary file is left beside the target or the link.
    EXPECT_EQ(fs.contentsOfDirectory("/Users/dev/dotfiles"), QStringList{"zshrc"});
    // The home holds only .zshrc and dotfiles, so a leftover temporary file would raise the count
    // above two.
    EXPECT_EQ(fs.contentsOfDirectory("/Users/dev").size(), 2);

    // One its owner made read-only is not replaced, and the sentence names it.
    fs.createFile("/Users/dev/dotfiles/zshrc", "mine\n", 0444);
    try {
        fs.write("new\n", "/Users/dev/.zshrc", true);
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const SystemError& e) {
        // The message names the path the caller wrote to, the link, not the file it leads to.
        EXPECT_EQ(e.description(),
                  "/Users/dev/.zshrc is read-only, so it was left as it is. To let "
                  "this app change it, make it writable (chmod u+w), then try "
                  "again.");
    }
    // Both the text and the read-only mode survive the refused write.
    EXPECT_EQ(fs.contents("/Users/dev/dotfiles/zshrc"), "mine\n");
    EXPECT_EQ(fs.attributesOfItem("/Users/dev/dotfiles/zshrc").posixPermissions, 0444);
}

TEST(LiveFileSystem, AtomicWriteFollowsRelativeChainsAndCreatesADanglingTarget) {
    SandboxFileSystem fs;
    fs.createFile("/Users/dev/dotfiles/zprofile", "old", 0600);
    // Relative link targets resolve against the link's own folder: .zprofile leads to
    // dotfiles/current, which leads to zprofile beside it, and the bytes land there.
    fs.createSymlink("/Users/dev/dotfiles/current", "zprofile");
    fs.createSymlink("/Users/dev/.zprofile", "dotfiles/current");
    fs.writeData("bytes", "/Users/dev/.zprofile");
    EXPECT_EQ(fs.contents("/Users/dev/dotfiles/zprofile"), "bytes");
    EXPECT_EQ(fs.attributesOfItem("/Users/dev/dotfiles/current").type, FileType::symbolicLink);
    EXPECT_EQ(fs.attributesOfItem("/Users/dev/dotfiles/zprofile").posixPermissions, 0600);

    // The link's target does not exist yet; the write creates it and leaves the link in place.
    fs.createSymlink("/Users/dev/.env", "/Users/dev/dotfiles/env"); // not there yet
    fs.write("A=1\n", "/Users/dev/.env", true);
    EXPECT_EQ(fs.attributesOfItem("/Users/dev/.env").type, FileType::symbolicLink);
    EXPECT_EQ(fs.contents("/Users/dev/dotfiles/env"), "A=1\n");
}

TEST(LiveFileSystem, AtomicWriteOfANewFileUsesTheUmaskAndAnExistingFileKeepsItsMode) {
    SandboxFileSystem fs;
    fs.write("x", "/Users/dev/new.txt", true);
    // A new file gets 0644 less the umask bits: with umask 022 that stays 0644, with 027 it
    // becomes 0640.
    EXPECT_EQ(fs.attributesOfItem("/Users/dev/new.txt").posixPermissions, 0644 & ~currentUmask());

    fs.createFile("/Users/dev/run.sh", "#!/bin/sh\n", 0750);
    // Rewriting an existing file keeps its 0750 mode, so the script stays executable.
    fs.writeData("#!/bin/sh\necho hi\n", "/Users/dev/run.sh");
    EXPECT_EQ(fs.attributesOfItem("/Users/dev/run.sh").posixPermissions, 0750);
    EXPECT_TRUE(fs.isExecutableFile("/Users/dev/run.sh"));
}

// Another user who opens a file the moment it exists keeps that descriptor: the file must
// be born at its final mode, never narrowed afterwards.
TEST(LiveFileSystem, EveryFileIsCreatedAtItsFinalMode) {
    SandboxFileSystem fs;
    fs.createFile("/Users/dev/.codex/config.toml", "model = \"o4\"\n", 0644);
    fs.createFile("/Users/dev/.zshrc", "old\n", 0640);
    // CreationModes is built after the two files above exist, so their original creation is not
    // among the modes it reports.
    CreationModes modes(fs);

    // The existing 0644 config.toml rewritten at 0600 must show a single creation at 0600.
    fs.writeDataWithMode("url = \"?key=sk-1\"\n", "/Users/dev/.codex/config.toml", 0600);
    fs.writeDataWithMode("export KEY=sk-1\n", "/Users/dev/.env", 0600);
    fs.write("new\n", "/Users/dev/.zshrc", true);
    fs.write("x", "/Users/dev/new.txt", true);
    fs.createDirectoryWithMode("/tmp/private", 0700);
    fs.createDirectory("/Users/dev/.claude/skills", true);

    EXPECT_EQ(modes.of("/Users/dev/.codex/config.toml"), QList<int>{0600});
    EXPECT_EQ(modes.of("/Users/dev/.env"), QList<int>{0600});
    // A rewrite of an existing file is born with that file's own 0640.
    EXPECT_EQ(modes.of("/Users/dev/.zshrc"), QList<int>{0640});
    // What the shell runs or an agent loads is never writable by others, whatever the umask.
    EXPECT_EQ(modes.of("/Users/dev/new.txt"), QList<int>{0644});
    // The recursive createDirectory also creates the missing .claude parent, and both are born
    // 0755.
    EXPECT_EQ(modes.of("/Users/dev/.claude"), QList<int>{0755});
    EXPECT_EQ(modes.of("/Users/dev/.claude/skills"), QList<int>{0755});
    EXPECT_EQ(modes.of("/tmp/private"), QList<int>{0700});
    EXPECT_EQ(fs.attributesOfItem("/Users/dev/.codex/config.toml").posixPermissions, 0600);
    EXPECT_EQ(fs.attributesOfItem("/Users/dev/.zshrc").posixPermissions, 0640);

    // A strict umask narrows the new file; the bits it took are given back, no more.
    const mode_t open = ::umask(077);
    fs.writeDataWithMode("shared", "/Users/dev/shared.txt", 0644);
    fs.write("newer\n", "/Users/dev/.zshrc", true);
    ::umask(open);
    // Under umask 077, 0644 is born as 0600 and widened to 0644 afterwards, while the existing
    // 0640 file keeps its mode.
    EXPECT_EQ(modes.of("/Users/dev/shared.txt"), QList<int>{0600});
    EXPECT_EQ(fs.attributesOfItem("/Users/dev/shared.txt").posixPermissions, 0644);
    EXPECT_EQ(fs.attributesOfItem("/Users/dev/.zshrc").posixPermissions, 0640);
}

TEST(LiveFileSystem, AtomicWriteNeverReplacesAFolder) {
    SandboxFileSystem fs;
    fs.createFile("/Users/dev/.zshrc/keep", "precious");
    // A folder at the target path makes the write throw, and its contents stay.
    EXPECT_THROW(fs.write("text", "/Users/dev/.zshrc", true), SystemError);
    EXPECT_EQ(fs.contents("/Users/dev/.zshrc/keep"), "precious");
    EXPECT_EQ(fs.contentsOfDirectory("/Users/dev/.zshrc"), QStringList{"keep"});
    // Nor a named pipe, which a rename would silently replace.
    const QByteArray pipe = QFile::encodeName(fs.hostPath("/Users/dev/.zprofile"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0644), 0);
    EXPECT_THROW(fs.write("text", "/Users/dev/.zprofile", true), SystemError);
    // The refused write leaves the pipe in place, reported as FileType::other.
    EXPECT_EQ(fs.attributesOfItem("/Users/dev/.zprofile").type, FileType::other);
}

TEST(LiveFileSystem, ReadTextRejectsInvalidUtf8AndReportsMissingFilesByTheirMacPath) {
    SandboxFileSystem fs;
    fs.createFile("/Users/dev/latin1.txt", QByteArray("caf\xe9\n"));
    // The byte after "caf" is not valid UTF-8, so readText throws while readData returns the same
    // bytes.
    EXPECT_THROW(fs.readText("/Users/dev/latin1.txt"), SystemError);
    EXPECT_EQ(fs.readData("/Users/dev/latin1.txt"), QByteArray("caf\xe9\n"));

    fs.createFile("/Users/dev/utf8.txt", QString("café — “ok”").toUtf8());
    EXPECT_EQ(fs.readText("/Users/dev/utf8.txt"), QString("café — “ok”"));

    // A file past the readers' limit is refused unread, by the name the user knows it by; a
    // reader that expects a large file may read it.
    const QByteArray full(FileSystemOperating::kReadLimit, 'x');
    fs.createFile("/Users/dev/full.txt", full);
    EXPECT_EQ(fs.readData("/Users/dev/full.txt"), full);
    fs.createFile("/Users/dev/over.txt", full + 'x');
    try {
        fs.readText("/Users/dev/over.txt");
        FAIL() << "no error";
    } catch (const SystemError& e) {
        // The refusal carries EFBIG, and its message shows the home as ~ followed by the size
        // limit.
        EXPECT_EQ(e.code(), EFBIG);
        EXPECT_TRUE(e.description().startsWith("~/over.txt is larger than 4 MB")) << e.what();
    }
    // readDataAtMost with an 8 MiB ceiling (8 << 20) reads the oversized file in full.
    EXPECT_EQ(fs.readDataAtMost("/Users/dev/over.txt", 8 << 20).size(), full.size() + 1);

    try {
        fs.readText("/Users/dev/missing");
        FAIL() << "no error";
    } catch (const SystemError& e) {
        // A missing file gives ENOENT, and the message uses the Mac path, never the sandbox root.
        EXPECT_EQ(e.code(), ENOENT);
        EXPECT_TRUE(e.description().contains("/Users/dev/missing")) << e.what();
        EXPECT_FALSE(e.description().contains(fs.root())) << e.what();
    }
}

TEST(LiveFileSystem, ListingKeepsHiddenEntriesAndFailsForAMissingFolder) {
    SandboxFileSystem fs;
    fs.createFile("/Users/dev/.zshrc");
    fs.createFile("/Users/dev/visible");
    fs.createFolder("/Users/dev/.config");
    QStringList names = fs.contentsOfDirectory("/Users/dev");
    // The listing order is not relied on, so the names are sorted before comparing.
    names.sort();
    EXPECT_EQ(names, (QStringList{".config", ".zshrc", "visible"}));
    EXPECT_THROW(fs.contentsOfDirectory("/Users/dev/nope"), SystemError);
    // Listing a regular file throws just as listing a missing folder does.
    EXPECT_THROW(fs.contentsOfDirectory("/Users/dev/visible"), SystemError);
}

TEST(LiveFileSystem, FoldersAreCreatedRemovedAndMoved) {
    SandboxFileSystem fs;
    fs.createDirectory("/opt/homebrew/bin", true);
    // Creating an existing folder succeeds whether the flag is true or false; with false, a
    // missing parent throws.
    fs.createDirectory("/opt/homebrew/bin", true); // already there: fine
    fs.createDirectory("/opt/homebrew/bin", false);
    EXPECT_THROW(fs.createDirectory("/opt/a/b", false), SystemError);
    fs.createFile("/opt/file");
    // A regular file in the middle of a path stops both folder and file creation beneath it.
    EXPECT_THROW(fs.createDirectory("/opt/file/sub", true), SystemError);
    EXPECT_THROW(fs.createFile("/opt/file/sub/inner"), SystemError);

    bool isDirectory = false;
    // fileExists fills isDirectory through the pointer: true for the folder, false for the file.
    EXPECT_TRUE(fs.fileExists("/opt/homebrew/bin", &isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_TRUE(fs.fileExists("/opt/file", &isDirectory));
    EXPECT_FALSE(isDirectory);

    // Removing a link removes the link only; removing a folder removes its contents.
    fs.createFile("/Library/Java/JavaVirtualMachines/temurin-21.jdk/Contents/Info.plist", "x");
    fs.createSymlink("/Users/dev/jdk", "/Library/Java/JavaVirtualMachines/temurin-21.jdk");
    // Removing the link leaves the JDK folder it points to.
    fs.removeItem("/Users/dev/jdk");
    EXPECT_TRUE(fs.fileExists("/Library/Java/JavaVirtualMachines/temurin-21.jdk/Contents"));
    // Removing the folder takes its nested contents, and removing it a second time throws.
    fs.removeItem("/Library/Java/JavaVirtualMachines/temurin-21.jdk");
    EXPECT_FALSE(fs.fileExists("/Library/Java/JavaVirtualMachines/temurin-21.jdk"));
    EXPECT_THROW(fs.removeItem("/Library/Java/JavaVirtualMachines/temurin-21.jdk"), SystemError);

    fs.createFile("/tmp/a", "A");
    fs.createFile("/tmp/b", "B");
    // moveItem throws when the destination exists, leaving both files as they were.
    EXPECT_THROW(fs.moveItem("/tmp/a", "/tmp/b"), SystemError); // never overwrites
    fs.moveItem("/tmp/a", "/tmp/c");
    EXPECT_FALSE(fs.fileExists("/tmp/a"));
    EXPECT_EQ(fs.contents("/tmp/c"), "A");
}

TEST(LiveFileSystem, ExecutabilityAndAttributes) {
    SandboxFileSystem fs;
    fs.createExecutable("/opt/homebrew/bin/brew", "echo brew");
    fs.createFile("/opt/homebrew/bin/readme", "12345", 0644);
    fs.createSymlink("/usr/local/bin/brew", "/opt/homebrew/bin/brew");
    EXPECT_TRUE(fs.isExecutableFile("/opt/homebrew/bin/brew"));
    // isExecutableFile follows a link to its executable target.
    EXPECT_TRUE(fs.isExecutableFile("/usr/local/bin/brew"));
    EXPECT_FALSE(fs.isExecutableFile("/opt/homebrew/bin/readme"));
    // A folder, a missing path and a relative path all count as not executable.
    EXPECT_FALSE(fs.isExecutableFile("/opt/homebrew/bin")); // a folder is not a program
    EXPECT_FALSE(fs.isExecutableFile("/opt/homebrew/bin/missing"));
    EXPECT_FALSE(fs.isExecutableFile("relative/brew"));

    const FileAttributes a = fs.attributesOfItem("/opt/homebrew/bin/readme");
    EXPECT_EQ(a.size, 5);
    EXPECT_EQ(a.type, FileType::regular);
    EXPECT_EQ(a.posixPermissions, 0644);
    EXPECT_TRUE(a.modificationDate.has_value());
    // Only the mode slot is filled, turning readme to 0755.
    fs.setAttributes(FileAttributes{{}, 0755, {}, {}}, "/opt/homebrew/bin/readme");
    EXPECT_TRUE(fs.isExecutableFile("/opt/homebrew/bin/readme"));
    // A date set is read back to the millisecond, through the Mac's field name there.
    const QDateTime in2001 = QDateTime::fromMSecsSinceEpoch(1'000'000'000'250);
    fs.setAttributes(FileAttributes{{}, {}, {}, in2001}, "/opt/homebrew/bin/readme");
    EXPECT_EQ(fs.attributesOfItem("/opt/homebrew/bin/readme").modificationDate, in2001);
    // Set through a link, what it leads to keeps its mode and date.
    fs.setAttributes(FileAttributes{{}, {}, {}, in2001}, "/usr/local/bin/brew");
    // Linux keeps no mode on a link itself, so a SystemError from this call is tolerated.
    try {
        fs.setAttributes(FileAttributes{{}, 0600, {}, {}}, "/usr/local/bin/brew");
    } catch (const SystemError&) { // Linux keeps no mode of a link's own
    }
    EXPECT_EQ(fs.attributesOfItem("/opt/homebrew/bin/brew").posixPermissions, 0755);
    EXPECT_NE(fs.attributesOfItem("/opt/homebrew/bin/brew").modificationDate, in2001);
}

TEST(SandboxFileSystem, ServesMacPathsUnderItsRoot) {
    SandboxFileSystem fs;
    EXPECT_EQ(fs.homeDirectory(), "/Users/dev");
    EXPECT_EQ(fs.hostPath("/Users/dev/.zshrc"), fs.root() + "/Users/dev/.zshrc");
    // A path climbing out with .. and a relative path are both refused.
    EXPECT_THROW(fs.hostPath("/../etc/passwd"), SystemError);
    EXPECT_THROW(fs.hostPath("relative"), SystemError);
    EXPECT_EQ(fs.cachesDirectory(), "/Users/dev/Library/Caches");
    // The caches folder exists on the host, while applicationSupportDirectory(false) returns its
    // path without it existing.
    EXPECT_TRUE(QFileInfo(fs.hostPath("/Users/dev/Library/Caches")).isDir());
    EXPECT_EQ(fs.applicationSupportDirectory(false), "/Users/dev/Library/Application Support");
    EXPECT_FALSE(fs.fileExists("/Users/dev/Library/Application Support"));
}

TEST(LiveFileSystem, StandardFoldersHaveNoTrailingSlash) {
    LiveFileSystem fs;
    // Both folders are absolute and carry no trailing slash unless the path is the bare root.
    for (const QString& path : {fs.homeDirectory(), fs.temporaryDirectory()}) {
        EXPECT_TRUE(path.startsWith('/')) << path.toStdString();
        EXPECT_FALSE(path.size() > 1 && path.endsWith('/')) << path.toStdString();
    }
    // Without a usable HOME the home is the account's, as the login shell has it.
    const QByteArray home = qgetenv("HOME");
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    // An empty HOME, a relative one and an unset one all fall back to the account's home from the
    // password database.
    for (const char* value : std::initializer_list<const char*>{"", "relative/home", nullptr}) {
        value ? qputenv("HOME", value) : qunsetenv("HOME");
        EXPECT_EQ(fs.homeDirectory(), QFile::decodeName(account->pw_dir))
            << (value ? value : "unset");
    }
    // A trailing slash in HOME is dropped from the reported home.
    qputenv("HOME", "/Users/somebody/");
    EXPECT_EQ(fs.homeDirectory(), "/Users/somebody");
    qputenv("HOME", home);
}
