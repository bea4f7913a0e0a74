/*
 * Tests FileAppendWriter, which appends a marked block of shell lines to a start-up file inside a
 * temporary home. The fixture builds writers with a fixed clock and the current product's shell
 * marker, over either the live file system or one that injects faults. The cases cover the marker
 * and active-line text helpers, the blank-line separator, skipping a setting that is already
 * present, creating a file without a backup, symbolic and hard links, and the bytes, mode and name
 * of the backup. They also cover failures that must leave every entry unchanged, previews applied
 * after the file changed, and a login zsh reading the result.
 */
#include "platform/FileAppendWriter.h"
#include "model/ProductConfig.h"
#include "platform/LiveFileSystem.h"
#include "platform/LiveProcessRunner.h"
#include "platform/PrivateFiles.h"
#include "support/FailingFileSystem.h"
#include "support/ScopedProductConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace tovr;
using namespace Qt::Literals::StringLiterals;
using WriteError = FileAppendWriter::WriteError;

namespace {

// A fixed moment used as the writer's clock, so marker comments are reproducible.
const QDateTime fixedNow(QDate(2026, 3, 7), QTime(9, 30));

// A temporary home folder with a ~/.zprofile that the tests append to.
class AppendTest : public ::testing::Test {
protected:
    // QTemporaryDir can fail to create its folder, and every helper below builds its paths inside
    // that folder.
    void SetUp() override { ASSERT_TRUE(home_.isValid()); }

    QString path(const QString& name) const { return home_.path() + u'/' + name; }
    QString zprofile() const { return path(u".zprofile"_s); }

    // Creates or overwrites the file. An ASSERT inside this void helper returns only from the
    // helper, not from the test.
    void put(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        // A missing or unreadable file reads as the text <missing>, so it never compares equal to
        // an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Deletes and recreates the home, so each loop case starts from an empty folder.
    void clear() {
        QDir(home_.path()).removeRecursively();
        QDir().mkpath(home_.path());
    }
    // Every entry of the home: a file's bytes, "-> " and its target for a link, "/" for a folder.
    QMap<QString, QByteArray> entries() const {
        QMap<QString, QByteArray> seen;
        // Hidden and system entries are listed too, so dotfiles and special entries are compared.
        for (const QFileInfo& entry : QDir(home_.path())
                                          .entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot))
            seen[entry.fileName()] = entry.isSymLink() ? "-> " + entry.symLinkTarget().toUtf8()
                                     : entry.isDir()   ? "/"
                                                       : read(entry.fileName());
        return seen;
    }

    FileAppendWriter writer(std::shared_ptr<FileSystemOperating> fs = nullptr) const {
        // A null fs argument falls back to the fixture's live file system. The clock always
        // returns fixedNow.
        return FileAppendWriter(zprofile(), fs ? fs : fs_, ProductConfig::current().shellMarker(),
                                [] { return fixedNow; });
    }
    // The block the writer adds for the exported variable below.
    QList<QString> addedLines() const {
        return {u"# Tovrin \u2014 Probe"_s, u"export TOVR_PROBE=\"hello world\""_s};
    }
    // Appends one export titled Probe, with TOVR_PROBE= as the text that shows the setting is
    // already there. activeLineOnly decides whether a commented-out line also counts.
    FileAppendWriter::DiffPreview appendProbe(bool activeLineOnly = true,
                                              std::shared_ptr<FileSystemOperating> fs = {}) const {
        return writer(fs).append(u"export TOVR_PROBE=\"hello world\""_s, u"Probe"_s,
                                 u"TOVR_PROBE="_s, activeLineOnly);
    }
    // The live file system on a disk that can swap two files or not; `before` runs just before
    // each name change that goes ahead, with the name it changes.
    static std::shared_ptr<LiveFileSystem>
    disk(bool canSwap, std::function<void(const QByteArray&)> before = {}) {
        auto fs = std::make_shared<LiveFileSystem>();
        // Every rename goes through this hook. Refusing exchange and create-only renames with
        // EINVAL makes the writer behave as it would on a disk without them.
        fs->changeNamesWith(
            [=](LiveFileSystem::NameChange how, const QByteArray& from, const QByteArray& to) {
                using NameChange = LiveFileSystem::NameChange;
                if (!canSwap && (how == NameChange::exchange || how == NameChange::createOnly))
                    return errno = EINVAL, -1;
                // before runs only for renames that go ahead, and it receives the destination
                // name.
                if (before)
                    before(to);
                return LiveFileSystem::changeNameNatively(how, from, to);
            });
        return fs;
    }

    QTemporaryDir home_;
    std::shared_ptr<FileSystemOperating> fs_ = std::make_shared<LiveFileSystem>();
    // Installs a product config for the fixture's lifetime, here one whose marker carries no date.
    test::ScopedProductConfig product_{test::markedProduct(false)};
};

} // namespace

TEST(FileAppendWriterText, MarkerCarriesTheDateOnlyWhenTheProductDatesIt) {
    // false gives the dateless marker, while true puts the local day in front.
    EXPECT_EQ(FileAppendWriter::markerComment(u"Homebrew"_s, fixedNow,
                                              test::markedProduct(false).shellMarker()),
              u"# Tovrin \u2014 Homebrew"_s);
    EXPECT_EQ(FileAppendWriter::markerComment(u"JAVA_HOME"_s, fixedNow,
                                              test::markedProduct(true).shellMarker()),
              u"# 2026-03-07 Tovrin \u2014 JAVA_HOME"_s);
    // The date is the user's local day, whatever zone the moment was given in.
    const QDateTime utc = fixedNow.toUTC();
    EXPECT_EQ(FileAppendWriter::markerComment(u"x"_s, utc, test::markedProduct(true).shellMarker()),
              u"# 2026-03-07 Tovrin \u2014 x"_s);
}

TEST(FileAppendWriterText, ActiveLinesIgnoreCommentsAndSurroundingBlanks) {
    const QStringList needle{u"mise activate"_s};
    // Empty text has no lines, so there is nothing to match.
    EXPECT_FALSE(FileAppendWriter::containsActiveLine(u"", needle));
    EXPECT_FALSE(
        FileAppendWriter::containsActiveLine(u"# eval \"$(mise activate zsh)\"\n", needle));
    EXPECT_FALSE(FileAppendWriter::containsActiveLine(u"  \t# mise activate\n", needle));
    // Leading tabs, spaces and Unicode spaces are skipped before deciding whether a line is a
    // comment. Both CRLF and the Unicode line separator end lines.
    EXPECT_TRUE(FileAppendWriter::containsActiveLine(u"\t  eval \"$(mise activate zsh)\"", needle));
    EXPECT_TRUE(FileAppendWriter::containsActiveLine(u"\u00A0\u2003mise activate", needle));
    EXPECT_TRUE(FileAppendWriter::containsActiveLine(u"# note\r\nmise activate\r\n", needle));
    EXPECT_TRUE(FileAppendWriter::containsActiveLine(u"# note\u2028mise activate", needle));
    // A comment mark later on the line does not make it a comment.
    EXPECT_TRUE(FileAppendWriter::containsActiveLine(u"mise activate # on", needle));
    // Matching is case sensitive.
    EXPECT_FALSE(FileAppendWriter::containsActiveLine(u"MISE ACTIVATE", needle));
    // With several needles, any one of them found on an active line is enough.
    EXPECT_TRUE(
        FileAppendWriter::containsActiveLine(u"export A=1\nexport B=2", {u"C="_s, u"B="_s}));
}

TEST_F(AppendTest, SeparatorKeepsOneBlankLineBeforeTheBlock) {
    // Each case pairs the old text with the separator expected before the block. An empty file
    // gets none, text without a final newline gets two line feeds, text ending in one newline gets
    // one, and text already ending in a blank line gets none.
    const struct {
        QByteArray old;
        QByteArray separator;
    } cases[] = {{"", ""}, {"a", "\n\n"}, {"a\n", "\n"}, {"a\n\n", ""}};
    for (const auto& c : cases) {
        put(u".zprofile"_s, c.old);
        const auto preview = appendProbe();
        const QByteArray expected =
            c.old + c.separator +
            "# Tovrin \xE2\x80\x94 Probe\nexport TOVR_PROBE=\"hello world\"\n";
        EXPECT_EQ(read(u".zprofile"_s), expected) << c.old.toStdString();
        EXPECT_EQ(preview.proposedContents.toUtf8(), expected);
        EXPECT_EQ(preview.linesAdded, addedLines());
        EXPECT_EQ(preview.originalContents.toUtf8(), c.old);
        EXPECT_FALSE(preview.alreadySet || preview.wasCreated);
        // The backup holds the exact old bytes, even when the file was empty.
        EXPECT_EQ(read(u".zprofile.bak"_s), c.old);
    }
}

// Nothing to back up: the backup the user made by hand stays theirs.
TEST_F(AppendTest, MissingFileIsCreatedWithoutABackup) {
    // A hand-made .bak must survive, because a newly created file has no backup; backupPath stays
    // empty.
    put(u".zprofile.bak"_s, "# my own copy\n");
    const auto preview = appendProbe();
    EXPECT_TRUE(preview.wasCreated);
    EXPECT_EQ(preview.path, zprofile());
    EXPECT_EQ(preview.backupPath, QString());
    EXPECT_EQ(read(u".zprofile"_s),
              "# Tovrin \xE2\x80\x94 Probe\nexport TOVR_PROBE=\"hello world\"\n");
    EXPECT_EQ(read(u".zprofile.bak"_s), "# my own copy\n");

    // The same setting again changes nothing.
    const auto again = appendProbe();
    EXPECT_TRUE(again.alreadySet);
    EXPECT_FALSE(again.wasCreated);
    EXPECT_TRUE(again.linesAdded.isEmpty());
    // With nothing to add, the proposed contents equal the original contents.
    EXPECT_EQ(again.proposedContents, again.originalContents);
}

TEST_F(AppendTest, SeveralLinesJoinedByLineFeedsAreOneBlock) {
    put(u".zprofile"_s, "x=1\n");
    // Line feeds inside the text split it into separate lines under one marker, and only B= is
    // searched for when deciding alreadySet.
    const auto preview = writer().append(u"export A=1\nexport B=2"_s, u"Two"_s, u"B="_s, true);
    EXPECT_EQ(preview.linesAdded,
              (QStringList{u"# Tovrin \u2014 Two"_s, u"export A=1"_s, u"export B=2"_s}));
    EXPECT_EQ(read(u".zprofile"_s), "x=1\n\n# Tovrin \xE2\x80\x94 Two\nexport A=1\nexport B=2\n");
}

TEST_F(AppendTest, SettingAlreadyOnAnActiveLineIsLeftAloneInBothModes) {
    for (bool activeLineOnly : {true, false}) {
        // An indented export still counts as active. In both modes nothing is written, no backup
        // is made, and the modification time stays the same.
        const QByteArray old = "  export TOVR_PROBE=\"x\"\n";
        put(u".zprofile"_s, old);
        // Removing any earlier backup lets the loop check that none is made.
        QFile::remove(path(u".zprofile.bak"_s));
        const QDateTime before = QFileInfo(zprofile()).lastModified();

        const auto preview = appendProbe(activeLineOnly);
        EXPECT_TRUE(preview.alreadySet);
        EXPECT_EQ(read(u".zprofile"_s), old);
        EXPECT_FALSE(QFile::exists(path(u".zprofile.bak"_s)));
        EXPECT_EQ(QFileInfo(zprofile()).lastModified(), before);
    }
}

TEST_F(AppendTest, SettingOnlyInACommentCountsForThePlainTestAlone) {
    const QByteArray old = "# export TOVR_PROBE=\"old\"\n";
    put(u".zprofile"_s, old);
    EXPECT_TRUE(appendProbe(false).alreadySet);
    EXPECT_EQ(read(u".zprofile"_s), old);

    // In active-line mode the commented export does not count, so the block is appended after it
    // and the old contents are backed up first.
    const auto preview = appendProbe(true);
    EXPECT_FALSE(preview.alreadySet);
    EXPECT_TRUE(read(u".zprofile"_s).endsWith("export TOVR_PROBE=\"hello world\"\n"));
    EXPECT_EQ(read(u".zprofile.bak"_s), old);
}

TEST_F(AppendTest, SymlinkedFileStaysALinkAndItsTargetGetsTheBlock) {
    // First case: .zprofile is a symbolic link to a file in a subfolder.
    ASSERT_TRUE(QDir(home_.path()).mkdir(u"dotfiles"_s));
    put(u"dotfiles/zprofile"_s, "# mine\n");
    ASSERT_TRUE(QFile::link(path(u"dotfiles/zprofile"_s), zprofile()));

    appendProbe();
    EXPECT_TRUE(QFileInfo(zprofile()).isSymLink());
    EXPECT_EQ(QFileInfo(zprofile()).symLinkTarget(), path(u"dotfiles/zprofile"_s));
    EXPECT_EQ(read(u"dotfiles/zprofile"_s),
              "# mine\n\n# Tovrin \xE2\x80\x94 Probe\nexport TOVR_PROBE=\"hello world\"\n");
    // The backup copies the target's contents and is saved under the link's own name plus .bak.
    EXPECT_EQ(read(u".zprofile.bak"_s), "# mine\n");

    // A second name (a hard link) sees the block too: the file is appended to where it is, and
    // a change that is no append leaves it as it is, with a sentence.
    for (const bool canSwap : {true, false}) {
        clear();
        ASSERT_TRUE(QDir(home_.path()).mkdir(u"dotfiles"_s));
        put(u"dotfiles/zprofile"_s, "# mine\n");
        // ::link makes a hard link, so the two names refer to one file, as fileIdentity confirms
        // below.
        ASSERT_EQ(::link(QFile::encodeName(path(u"dotfiles/zprofile"_s)).constData(),
                         QFile::encodeName(zprofile()).constData()),
                  0);
        appendProbe(true, disk(canSwap));
        EXPECT_EQ(read(u"dotfiles/zprofile"_s),
                  "# mine\n\n# Tovrin \xE2\x80\x94 Probe\nexport TOVR_PROBE=\"hello world\"\n")
            << canSwap;
        // Both names still share one identity, which shows the block was written into the file in
        // place rather than into a replacement under one name.
        EXPECT_TRUE(fs_->fileIdentity(zprofile()) ==
                    fs_->fileIdentity(path(u"dotfiles/zprofile"_s)));

        const QByteArray before = read(u".zprofile"_s);
        try {
            // A whole-file replacement of a hard-linked file must throw SystemError with this text
            // and leave the bytes unchanged.
            replaceIfUnchanged(*disk(canSwap), zprofile(), "# other\n", std::nullopt, before);
            ADD_FAILURE() << "a hard-linked file was replaced";
        } catch (const SystemError& error) {
            EXPECT_EQ(error.description(),
                      zprofile() + u" has more than one name (a hard link), so it was left as it "
                                   "is: a new copy would part it from its other names."_s);
        }
        EXPECT_EQ(read(u".zprofile"_s), before);
    }
}

TEST_F(AppendTest, BackupHasTheFilesBytesAndModeExactly) {
    // A private start-up file holding a token, starting with a byte-order mark, and an
    // earlier backup that others could read.
    const QByteArray old = "\xEF\xBB\xBF"
                           "export GITHUB_TOKEN=ghp_secret\n";
    put(u".zprofile"_s, old);
    put(u".zprofile.bak"_s, old.left(10));
    ASSERT_EQ(::chmod(QFile::encodeName(zprofile()).constData(), 0600), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(zprofile() + u".bak"_s).constData(), 0644), 0);
    // Returns the permission bits, or 0 when stat fails.
    auto mode = [](const QString& file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    };

    appendProbe();
    EXPECT_EQ(read(u".zprofile.bak"_s), old);
    // The new backup takes the source file's 0600 mode, not the earlier backup's 0644.
    EXPECT_EQ(mode(zprofile() + u".bak"_s), 0600u);
    EXPECT_EQ(mode(zprofile()), 0600u);
    EXPECT_EQ(read(u".zprofile"_s),
              old + "\n# Tovrin \xE2\x80\x94 Probe\nexport TOVR_PROBE=\"hello world\"\n");

    // A mode the user sets in the very moment before the rename is the new file's.
    for (const bool canSwap : {true, false}) {
        put(u".zprofile"_s, "export A=1\n");
        ASSERT_EQ(::chmod(QFile::encodeName(zprofile()).constData(), 0644), 0);
        // The hook sets 0600 on the start-up file just before the rename onto it, and the finished
        // file must end up with 0600 on disks that can swap and on those that cannot.
        appendProbe(true, disk(canSwap, [&](const QByteArray& to) {
                        if (to == QFile::encodeName(zprofile()))
                            ::chmod(to.constData(), 0600);
                    }));
        EXPECT_EQ(mode(zprofile()), 0600u) << canSwap;
    }
}

TEST_F(AppendTest, FileThatIsNotUtf8IsNeverReplaced) {
    const QByteArray latin1 = "export NAME=\"Ren\xE9\"\n";
    put(u".zprofile"_s, latin1);
    // A file that is not UTF-8 must fail with a SystemError that is not a WriteError; WriteError
    // is caught first to tell the two apart. The file stays untouched and no backup appears.
    try {
        appendProbe();
        FAIL() << "appended to a file it could not read";
    } catch (const WriteError&) {
        FAIL() << "a read failure is not a write failure";
    } catch (const SystemError&) {
    }
    EXPECT_EQ(read(u".zprofile"_s), latin1);
    EXPECT_FALSE(QFile::exists(path(u".zprofile.bak"_s)));
}

// The disk has room for the backup but not for the new file: the earlier backup stays too,
// and so does a link of the user's where the backup would go.
TEST_F(AppendTest, FileThatCannotBeWrittenChangesNothingNotEvenTheBackup) {
    // Runs once with a plain earlier backup, and once with a symlink at the backup's name that
    // points to another file.
    for (const bool link : {false, true}) {
        clear();
        put(u".zprofile"_s, "old\nmore\n");
        put(u"earlier"_s, "old\n");
        if (link)
            ASSERT_TRUE(QFile::link(path(u"earlier"_s), path(u".zprofile.bak"_s)));
        else
            put(u".zprofile.bak"_s, "old\n");
        const auto before = entries();
        // Injects a write failure for .zprofile; the expected message shows it reports that no
        // space is left on the device.
        auto failing = std::make_shared<test::FailingFileSystem>(fs_, u"/.zprofile"_s);
        try {
            writer(failing).append(u"export A=1"_s, u"A"_s, u"A="_s, true);
            ADD_FAILURE() << "no error";
        } catch (const WriteError& error) {
            EXPECT_EQ(error.kind(), WriteError::Kind::writeFailed);
            EXPECT_EQ(error.description(), u"Couldn't write file: No space left on device"_s);
        }
        // Comparing every entry shows that the file, the earlier backup and the link are unchanged
        // and that no extra file was left behind.
        EXPECT_EQ(entries(), before) << link;
    }
}

TEST_F(AppendTest, ABackupThatCannotBeMadeKeepsTheEarlierOneAndChangesNothing) {
    put(u".zprofile"_s, "old\nmore\n");
    put(u".zprofile.bak"_s, "old\n");
    // This time the failure is on the backup path, so the kind is backupFailed and the start-up
    // file keeps its old contents.
    auto failing = std::make_shared<test::FailingFileSystem>(fs_, u"/.zprofile.bak"_s);
    try {
        writer(failing).append(u"export A=1"_s, u"A"_s, u"A="_s, true);
        FAIL() << "no error";
    } catch (const WriteError& error) {
        EXPECT_EQ(error.kind(), WriteError::Kind::backupFailed);
    }
    EXPECT_EQ(read(u".zprofile"_s), "old\nmore\n");
    EXPECT_EQ(read(u".zprofile.bak"_s), "old\n");
}

namespace {

// Makes a folder unwritable, for the superuser too: the mode for others, the immutable
// attribute (where the file system has one) for root. Undone when it goes.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path) : path_(std::move(path)) {
        // Mode bits alone do not stop root, so as root it sets the immutable attribute. If chattr
        // fails, immutable_ stays false.
        if (::geteuid() == 0)
            immutable_ = QProcess::execute(u"chattr"_s, {u"+i"_s, path_}) == 0;
        else
            QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~ReadOnlyFolder() {
        if (immutable_)
            QProcess::execute(u"chattr"_s, {u"-i"_s, path_});
        // Restores owner write access in every case, so the temporary folder can be deleted.
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // False only for root without the immutable attribute, when the folder would still be
    // writable.
    bool effective() const { return ::geteuid() != 0 || immutable_; }

private:
    QString path_;
    bool immutable_ = false;
};

} // namespace

TEST_F(AppendTest, ReadOnlyHomeGivesABackupErrorAndNothingHalfWritten) {
    put(u".zprofile"_s, "old\n");
    // Held in an optional so it can be undone with reset() before the final checks read the
    // folder.
    std::optional<ReadOnlyFolder> readOnly(std::in_place, home_.path());
    if (!readOnly->effective())
        GTEST_SKIP() << "no way to make a folder read-only for the superuser here";
    try {
        appendProbe();
        ADD_FAILURE() << "no error";
    } catch (const WriteError& error) {
        EXPECT_EQ(error.kind(), WriteError::Kind::backupFailed);
        EXPECT_TRUE(error.description().startsWith(u"Couldn't write backup file: "_s));
    }
    readOnly.reset();
    EXPECT_EQ(read(u".zprofile"_s), "old\n");
    // Only the start-up file remains, with no backup and no temporary file left in the folder.
    EXPECT_EQ(QDir(home_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u".zprofile"_s});
}

// Only a backup whose every byte still begins the file is replaced (the new backup keeps
// them all); what else is at its name is the user's, and the backup takes the next free one.
TEST_F(AppendTest, WhatIsAtTheBackupsNameDecidesWhereTheBackupGoes) {
    const QString bak = u".zprofile.bak"_s;
    // For example, old\n begins old\nmore\n, so it is replaced at .bak, and an empty backup is
    // too. mine\n does not begin it, so the backup goes to .bak.1. In the fourth case .bak.1 also
    // holds text that is not a prefix, which gives .bak.2.
    const std::pair<std::function<void()>, QString> cases[] = {
        {[&] { put(bak, "old\n"); }, bak}, // ours
        {[&] { put(bak, ""); }, bak},
        {[&] { put(bak, "mine\n"); }, bak + u".1"_s},
        {[&] { put(bak, "mine\n"), put(bak + u".1"_s, "old\nmore\nyet\n"); }, bak + u".2"_s},
        {[&] { put(u"mine"_s, "old\n"), QFile::link(path(u"mine"_s), path(bak)); }, bak + u".1"_s},
        {[&] { QDir(home_.path()).mkdir(bak); }, bak + u".1"_s},
    };
    for (const auto& [make, backup] : cases) {
        clear();
        put(u".zprofile"_s, "old\nmore\n");
        make();
        auto kept = entries();
        EXPECT_EQ(appendProbe().backupPath, path(backup));
        auto after = entries();
        EXPECT_EQ(after.take(backup), "old\nmore\n");
        // Removing the start-up file and the chosen backup from both snapshots leaves only the
        // user's entries, which must be unchanged.
        for (auto* seen : {&kept, &after})
            seen->remove(u".zprofile"_s), seen->remove(backup);
        EXPECT_EQ(after, kept) << backup.toStdString();
    }
}

TEST_F(AppendTest, PreviewAppliedAfterTheFileChangedWritesNothing) {
    put(u".zprofile"_s, "old\n");
    // A preview made while the file held old\n, after which the file is edited before apply runs.
    FileAppendWriter::DiffPreview preview{
        zprofile(), zprofile() + u".bak"_s, u"old\n"_s, u"old\nnew\n"_s, {u"new"_s}, false, false};
    put(u".zprofile"_s, "old\nedited meanwhile\n");
    try {
        writer().apply(preview);
        FAIL() << "no error";
    } catch (const WriteError& error) {
        EXPECT_EQ(error.kind(), WriteError::Kind::writeFailed);
        EXPECT_EQ(error.description(),
                  u"Couldn't write file: "_s + zprofile() +
                      u" changed since it was shown, so nothing was written to it."_s);
    }
    EXPECT_EQ(read(u".zprofile"_s), "old\nedited meanwhile\n");
    EXPECT_FALSE(QFile::exists(path(u".zprofile.bak"_s)));

    // A file that appeared, or went away, since the preview is just as stale.
    FileAppendWriter::DiffPreview creating{
        zprofile(), zprofile() + u".bak"_s, {}, u"new\n"_s, {u"new"_s}, false, true};
    EXPECT_THROW(writer().apply(creating), WriteError);
    QFile::remove(zprofile());
    EXPECT_THROW(writer().apply(preview), WriteError);
    EXPECT_FALSE(QFile::exists(zprofile()));

    // Unchanged since the preview: applied, with nothing to back up.
    writer().apply(creating);
    EXPECT_EQ(read(u".zprofile"_s), "new\n");
    EXPECT_FALSE(QFile::exists(path(u".zprofile.bak"_s)));
}

TEST_F(AppendTest, LoginShellSeesTheExportedValue) {
    // The earlier file lacks a final newline, so the separator must add one or the export would
    // run on from its last line.
    put(u".zprofile"_s, "export EARLIER=1");
    appendProbe();
    LiveProcessRunner runner;
    // A login shell (-l) with HOME set to the temporary folder reads its .zprofile. Printing both
    // variables shows that the old line and the appended line both ran.
    const ProcessResult result =
        runner.run(u"/bin/zsh"_s, {u"-lc"_s, u"print -r -- \"$TOVR_PROBE|$EARLIER\""_s},
                   ProcessEnvironment{{u"HOME"_s, home_.path()}, {u"PATH"_s, u"/usr/bin:/bin"_s}});
    EXPECT_EQ(result.exitCode, 0) << result.stderr_.toStdString();
    EXPECT_EQ(result.stdout_, u"hello world|1\n"_s);
}
