/*
 * Implements the file system on POSIX calls. Queries use stat, or lstat where a link itself must
 * be described. Folder creation tells observer_ of each folder actually made, and removal and
 * moves work on links themselves. Whole-file writes go through stageAtomically() to a draft and
 * then commitAtomically() to its place, either in one call or split between writeDraft() and
 * commitDraft(). Failures throw, through fail() or SystemError.
 */
#include "platform/LiveFileSystem.h"

#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/FolderOwnership.h"
#include "platform/HomeFolder.h"
#include "platform/PosixFileWriting.h"
#include "platform/RegularFileReader.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovr {

namespace {

// What we create is never writable by group or others, whatever the umask lets through.
constexpr mode_t kNewFolderMode = 0755;

// macOS names the POSIX 2008 field st_mtimespec.
const timespec& modificationTime(const struct stat& st) {
#ifdef __APPLE__
    return st.st_mtimespec;
#else
    return st.st_mtim;
#endif
}

// Changes the mode of what is at `path` itself, never of where a link there leads: a link put
// in place of a private file must not pass a change on to another file. Returns 0, or -1 with
// errno.
int changeModeHere(const QByteArray& path, mode_t mode) {
    // AT_SYMLINK_NOFOLLOW is tried first. Where the system or the C library cannot honour it, the
    // fallback below is used.
    if (::fchmodat(AT_FDCWD, path.constData(), mode, AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    // Linux changes no link's own mode, and an older C library takes no flag at all: what is
    // not a link is opened without following one and changed through its descriptor.
    if (errno != ENOTSUP && errno != EOPNOTSUPP)
        return -1;
    // O_NOFOLLOW makes the open fail when path is a link, so no link target is ever changed.
    // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd =
        ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int done = ::fchmod(fd, mode);
    // errno is saved across close() so the caller sees the error from fchmod.
    const int error = errno;
    ::close(fd);
    errno = error;
    return done;
}

QString stripTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// lstat makes a link be removed itself, not its target. Names are gathered and the stream closed
// before recursing, so only one directory stays open at a time. A failure throws partway, leaving
// whatever was already removed gone.
void removeTree(const QString& path) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0)
        fail(errno, QStringLiteral("Cannot remove"), path);
    if (S_ISDIR(st.st_mode)) {
        DIR* dir = ::opendir(native(path).constData());
        if (!dir)
            fail(errno, QStringLiteral("Cannot remove"), path);
        QStringList names;
        while (dirent* entry = ::readdir(dir)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (name != QLatin1String(".") && name != QLatin1String(".."))
                names << name;
        }
        ::closedir(dir);
        for (const auto& name : names)
            removeTree(path + u'/' + name);
        if (::rmdir(native(path).constData()) != 0)
            fail(errno, QStringLiteral("Cannot remove"), path);
    } else if (::unlink(native(path).constData()) != 0) {
        fail(errno, QStringLiteral("Cannot remove"), path);
    }
}

// An empty path, which writableLocation gives when no location is known, fails with ENOENT. Any
// mkpath failure is reported as EACCES.
QString ensureFolder(const QString& path, bool create) {
    if (path.isEmpty())
        throw SystemError(ENOENT, QStringLiteral("The folder could not be resolved"));
    if (create && !QDir().mkpath(path))
        throw SystemError(EACCES, QStringLiteral("Cannot create the folder ") + path);
    return stripTrailingSlash(path);
}

} // namespace

// Follows links for at most 40 hops and returns the first path that is not a link or cannot be
// lstat'd, so a dangling link's target comes back as is. A relative target is joined to the link's
// parent and cleaned: a link at /a/l pointing to "../b" resolves to /b.
QString LiveFileSystem::resolveLinkChain(const QString& path) {
    QString current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(native(current).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray buffer(PATH_MAX, '\0');
        const ssize_t n = ::readlink(native(current).constData(), buffer.data(), buffer.size());
        if (n < 0)
            fail(errno, QStringLiteral("Cannot follow the link"), current);
        // readlink writes no terminating NUL, so the buffer is cut to the length it returned.
        buffer.truncate(n);
        const QString target = QFile::decodeName(buffer);
        current =
            QDir::cleanPath(target.startsWith(u'/') ? target : parentOf(current) + u'/' + target);
    }
    fail(ELOOP, QStringLiteral("Cannot follow the link"), path);
}

bool LiveFileSystem::fileExists(const QString& path) const {
    struct stat st {};
    // stat follows links, so a dangling link counts as missing.
    return ::stat(native(path).constData(), &st) == 0;
}

bool LiveFileSystem::fileExists(const QString& path, bool* isDirectory) const {
    struct stat st {};
    const bool exists = ::stat(native(path).constData(), &st) == 0;
    if (isDirectory)
        *isDirectory = exists && S_ISDIR(st.st_mode);
    return exists;
}

// Only a regular file qualifies, so an executable folder does not. access() checks with the real
// user and group IDs.
bool LiveFileSystem::isExecutableFile(const QString& path) const {
    struct stat st {};
    return ::stat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(native(path).constData(), X_OK) == 0;
}

std::optional<FileIdentity> LiveFileSystem::fileIdentity(const QString& path) const {
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0)
        return std::nullopt;
    // The device and inode pair identifies the file whatever name reaches it.
    return FileIdentity{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

std::optional<QString> LiveFileSystem::folderOthersCanChange(const QString& path) const {
    return firstFolderOthersCanChange(path);
}

QString LiveFileSystem::removeWriteForOthers(const QString& path) {
    return tovr::removeWriteForOthers(path);
}

QStringList LiveFileSystem::contentsOfDirectory(const QString& path) const {
    DIR* dir = ::opendir(native(path).constData());
    if (!dir)
        fail(errno, QStringLiteral("Cannot list"), path);
    QStringList names;
    // readdir returns null both at the end and on an error, so errno is cleared first and read
    // before closedir() can change it.
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        fail(error, QStringLiteral("Cannot list"), path);
    return names;
}

void LiveFileSystem::createDirectory(const QString& path, bool withIntermediateDirectories) {
    // False when a parent is missing and may be made; any other failure throws.
    const auto makeOne = [this, withIntermediateDirectories](const QString& p) {
        if (::mkdir(native(p).constData(), kNewFolderMode) == 0) {
            if (observer_)
                observer_(p);
            return true;
        }
        const int error = errno;
        struct stat st {};
        if (error == EEXIST && ::stat(native(p).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            return true;
        if (error != ENOENT || !withIntermediateDirectories)
            fail(error, QStringLiteral("Cannot create the folder"), p);
        return false;
    };
    // Cleaning drops doubled and trailing slashes, so every cut at a slash below names a real
    // parent.
    const QString clean = withIntermediateDirectories ? QDir::cleanPath(path) : path;
    if (makeOne(clean))
        return;
    // The folder itself came first, as its parents mostly stand; now up to the deepest one
    // that does, then down again.
    QStringList missing{clean};
    // For "/x/y/z" with only /x standing, "/x/y" fails and is noted, then "/x" succeeds, and the
    // second loop makes "/x/y" and then "/x/y/z". A path with no slash after its first character
    // has no parents to try.
    for (qsizetype slash = clean.lastIndexOf(u'/'); slash > 0;
         slash = clean.lastIndexOf(u'/', slash - 1)) {
        if (makeOne(clean.left(slash)))
            break;
        missing.append(clean.left(slash));
    }
    // Folders are made from the top down. A failure here means a parent vanished meanwhile, or a
    // relative path had no parent to make.
    for (auto it = missing.crbegin(); it != missing.crend(); ++it)
        if (!makeOne(*it))
            fail(ENOENT, QStringLiteral("Cannot create the folder"), *it);
}

void LiveFileSystem::createDirectoryWithMode(const QString& path, int mode) {
    // Only the permission and special bits of mode are used.
    const mode_t bits = static_cast<mode_t>(mode) & 07777;
    if (::mkdir(native(path).constData(), bits) != 0)
        fail(errno, QStringLiteral("Cannot create the folder"), path);
    if (observer_)
        observer_(path);
    // As for a file: the umask can only have narrowed it; give back what it took.
    struct stat st {};
    // A umask of 022 turns 0777 into 0755, and the mode is set again here to give back what was
    // taken. On failure the new folder is removed and the first errno is reported.
    if (::lstat(native(path).constData(), &st) != 0 ||
        ((st.st_mode & 07777) != bits && changeModeHere(native(path), bits) != 0)) {
        const int error = errno;
        ::rmdir(native(path).constData());
        fail(error, QStringLiteral("Cannot create the folder"), path);
    }
}

void LiveFileSystem::removeItem(const QString& path) {
    removeTree(path);
}

// A destination that exists, even as a dangling link, is refused; the check and the rename are
// separate steps. Across file systems a link is recreated and a regular file is copied with its
// permission bits, and the source is removed only after the copy is in place.
void LiveFileSystem::moveItem(const QString& from, const QString& to) {
    struct stat st {};
    if (::lstat(native(to).constData(), &st) == 0)
        fail(EEXIST, QStringLiteral("Cannot move to"), to);
    if (::rename(native(from).constData(), native(to).constData()) == 0)
        return;
    if (errno != EXDEV)
        fail(errno, QStringLiteral("Cannot move"), from);
    if (::lstat(native(from).constData(), &st) != 0)
        fail(errno, QStringLiteral("Cannot move"), from);
    // A folder copied across would stand half-built in its place until the copy ended.
    if (S_ISDIR(st.st_mode))
        fail(EXDEV, QStringLiteral("Cannot move"), from);
    if (S_ISLNK(st.st_mode)) {
        QByteArray buffer(PATH_MAX, '\0');
        const ssize_t n = ::readlink(native(from).constData(), buffer.data(), buffer.size());
        if (n < 0)
            fail(errno, QStringLiteral("Cannot move"), from);
        buffer.truncate(n);
        if (::symlink(buffer.constData(), native(to).constData()) != 0)
            fail(errno, QStringLiteral("Cannot move to"), to);
    } else {
        // The whole file is read into memory with no size limit before it is staged next to the
        // destination.
        commitAtomically(stageAtomically(RegularFileReader::read(from, kAnySize, from), to,
                                         static_cast<int>(st.st_mode & 07777), observer_),
                         to);
    }
    removeTree(from);
}

// lstat means a link is described itself, not its target.
FileAttributes LiveFileSystem::attributesOfItem(const QString& path) const {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0)
        fail(errno, QStringLiteral("Cannot read the attributes of"), path);
    FileAttributes attributes;
    attributes.size = static_cast<qint64>(st.st_size);
    attributes.posixPermissions = static_cast<int>(st.st_mode & 07777);
    attributes.type = S_ISREG(st.st_mode)   ? FileType::regular
                      : S_ISDIR(st.st_mode) ? FileType::directory
                      : S_ISLNK(st.st_mode) ? FileType::symbolicLink
                                            : FileType::other;
    const timespec& modified = modificationTime(st);
    // Sub-millisecond time is dropped: 10 s and 999999999 ns give 10999 ms.
    attributes.modificationDate = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(modified.tv_sec) * 1000 + modified.tv_nsec / 1000000);
    return attributes;
}

void LiveFileSystem::setAttributes(const FileAttributes& attributes, const QString& path) {
    if (attributes.posixPermissions &&
        changeModeHere(native(path), static_cast<mode_t>(*attributes.posixPermissions)) != 0)
        fail(errno, QStringLiteral("Cannot set the permissions of"), path);
    if (attributes.modificationDate) {
        const qint64 ms = attributes.modificationDate->toMSecsSinceEpoch();
        // The access time is left alone. For example, 1500 ms becomes 1 second and 500000000
        // nanoseconds, set on a link itself rather than its target.
        const timespec times[2] = {{0, UTIME_OMIT}, {ms / 1000, (ms % 1000) * 1000000}};
        if (::utimensat(AT_FDCWD, native(path).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
            fail(errno, QStringLiteral("Cannot set the date of"), path);
    }
}

QString LiveFileSystem::homeDirectory() const {
    return homeFolder();
}

// Both paths write the text as UTF-8; only the atomic one goes through a draft.
void LiveFileSystem::write(const QString& text, const QString& path, bool atomically) {
    if (atomically)
        writeData(text.toUtf8(), path);
    else
        writePlain(text.toUtf8(), path);
}

QByteArray LiveFileSystem::readData(const QString& path) const {
    return readDataAtMost(path, kReadLimit);
}

QByteArray LiveFileSystem::readDataAtMost(const QString& path, qint64 limit) const {
    return RegularFileReader::read(path, limit, shownFromHome(*this, path));
}

void LiveFileSystem::writeData(const QByteArray& data, const QString& path) {
    commitAtomically(stageAtomically(data, path, std::nullopt, observer_), path);
}

void LiveFileSystem::writeDataWithMode(const QByteArray& data, const QString& path, int mode) {
    commitAtomically(stageAtomically(data, path, mode, observer_), path);
}

// Returns the draft's path without committing it, so the caller can act before commitDraft() puts
// the draft in place.
QString LiveFileSystem::writeDraft(const QByteArray& data, const QString& path,
                                   std::optional<int> mode) {
    return stageAtomically(data, path, mode, observer_);
}

void LiveFileSystem::commitDraft(const QString& draft, const QString& path) {
    commitAtomically(draft, path);
}

// The FolderTurn lasts until the last copy of the returned pointer is released.
std::shared_ptr<void> LiveFileSystem::takeTurn(const QString& path) {
    return std::make_shared<FolderTurn>(path);
}

void LiveFileSystem::appendData(const QByteArray& data, const QString& path) {
    // O_APPEND makes each write land at the current end of the file.
    fillAndClose(openRegularFile(path, O_APPEND), data, path, false);
}

// An injected changeName_ takes the place of the native calls when it is set.
bool LiveFileSystem::exchangeDraft(const QString& draft, const QString& path, bool takeMode) {
    return exchangeAtomically(draft, path, takeMode,
                              changeName_ ? changeName_ : NameChangeCall(&changeNameNatively),
                              observer_);
}

int LiveFileSystem::changeNameNatively(NameChange how, const QByteArray& from,
                                       const QByteArray& to) {
    // exchange swaps the two names in one step, and createOnly fails if the destination exists.
    // link makes a hard link, and replace is a plain rename. Any other value fails with EINVAL.
    switch (how) {
    case NameChange::exchange:
    case NameChange::createOnly:
#ifdef __APPLE__
        return ::renamex_np(from.constData(), to.constData(),
                            how == NameChange::exchange ? RENAME_SWAP : RENAME_EXCL);
#else
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                           how == NameChange::exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE);
#endif
    case NameChange::link:
        return ::link(from.constData(), to.constData());
    case NameChange::replace:
        return ::rename(from.constData(), to.constData());
    }
    errno = EINVAL;
    return -1;
}

QString LiveFileSystem::readText(const QString& path) const {
    return decodeText(readData(path), path);
}

QString LiveFileSystem::decodeText(const QByteArray& data, const QString& path) {
    // The data is decoded in one stateless pass, and any invalid UTF-8 sequence fails the whole
    // read with EILSEQ.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(data);
    if (decoder.hasError())
        throw SystemError(EILSEQ, QStringLiteral("The file ") + path +
                                      QStringLiteral(" is not UTF-8 text"));
    return text;
}

// The caches folder is always created; the application support folder only when create is set.
QString LiveFileSystem::cachesDirectory() {
    return ensureFolder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                        true);
}

QString LiveFileSystem::applicationSupportDirectory(bool create) {
    return ensureFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                        create);
}

QString LiveFileSystem::temporaryDirectory() const {
    return stripTrailingSlash(QDir::tempPath());
}

} // namespace tovr
