/*
 * Presents a Mac's file tree as a temporary host folder: every absolute Mac path is cleaned and
 * mapped under the QTemporaryDir root, or into a shared host folder, and the operation is handed
 * to LiveFileSystem. Changes go through writableHostPath(), which refuses anything outside the
 * root, so shared folders stay read-only. Operations wrapped in mapped() rewrite host paths in
 * error messages back to Mac paths, and macPathOf() reverses the mapping for the paths that are
 * returned.
 */
#include "platform/SandboxFileSystem.h"

#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/RegularFileReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovr {

// The root is created from the template (for example /tmp/tovr-sandbox-abc123), and the home
// folder and /tmp are made inside it, so temporaryDirectory() always names an existing folder.
SandboxFileSystem::SandboxFileSystem(QString home, const QString& folderTemplate)
    : dir_(folderTemplate.isEmpty() ? QDir::tempPath() + QStringLiteral("/tovr-sandbox-XXXXXX")
                                    : folderTemplate),
      home_(std::move(home)) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create the sandbox folder");
    createFolder(home_);
    createFolder(QStringLiteral("/tmp"));
}

QString SandboxFileSystem::hostPath(const QString& macPath) const {
    if (!macPath.startsWith(u'/'))
        throw SystemError(EINVAL, QStringLiteral("Not an absolute path: ") + macPath);
    // Cleaning removes "." and inner ".." steps, so "/opt/../etc" becomes "/etc"; a path that
    // still begins with ".." after cleaning would climb above the root and is refused.
    const QString clean = QDir::cleanPath(macPath);
    if (clean == QLatin1String("/..") || clean.startsWith(QLatin1String("/../")))
        throw SystemError(EINVAL, QStringLiteral("Path leaves the sandbox: ") + macPath);
    // Shared folders are tried in the order they were added, and the first match wins. Sharing
    // "/res" as "/Applications/X.app" maps "/Applications/X.app/Contents" to "/res/Contents".
    for (const SharedFolder& shared : sharedHostFolders_)
        if (clean == shared.macPath || clean.startsWith(shared.macPath + u'/'))
            return shared.hostPath + clean.mid(shared.macPath.size());
    return clean == QLatin1String("/") ? dir_.path() : dir_.path() + clean;
}

void SandboxFileSystem::shareHostFolder(const QString& path, const QString& macPath) {
    const QString host = QDir::cleanPath(path);
    sharedHostFolders_.append({macPath.isEmpty() ? host : QDir::cleanPath(macPath), host});
}

QString SandboxFileSystem::macPathOf(const QString& host) const {
    const auto under = [&host](const QString& folder) {
        return host == folder || host.startsWith(folder + u'/');
    };
    // The root is tested before the shared folders, so a host path under the root becomes its
    // suffix: "<root>/opt/bin" gives "/opt/bin", and the root itself gives "/".
    if (under(dir_.path()))
        return host.size() == dir_.path().size() ? QStringLiteral("/")
                                                 : host.mid(dir_.path().size());
    for (const SharedFolder& shared : sharedHostFolders_)
        if (under(shared.hostPath))
            return shared.macPath + host.mid(shared.hostPath.size());
    return host;
}

QString SandboxFileSystem::writableHostPath(const QString& macPath) const {
    const QString host = hostPath(macPath);
    // A path that resolved into a shared folder lies outside the root and is refused with EACCES.
    if (!host.startsWith(dir_.path() + u'/') && host != dir_.path())
        throw SystemError::fromErrno(EACCES, macPath);
    return host;
}

template <class F> auto SandboxFileSystem::mapped(F&& op) const -> decltype(op()) {
    try {
        return op();
    } catch (const SystemError& e) {
        // The root prefix is stripped first, then each shared host path is replaced by its Mac
        // path, so "<root>/opt/x" reads as "/opt/x" in the message while the error code is kept.
        QString text = e.description();
        text.replace(dir_.path(), QString());
        for (const SharedFolder& shared : sharedHostFolders_)
            text.replace(shared.hostPath, shared.macPath);
        throw SystemError(e.code(), text);
    }
}

void SandboxFileSystem::observeCreations(LiveFileSystem::CreationObserver observer) {
    // An empty observer clears the one set in LiveFileSystem; otherwise the wrapper captures
    // `this`, so the sandbox must outlive any creation callbacks.
    if (!observer) {
        live_.observeCreations({});
        return;
    }
    live_.observeCreations(
        [this, observer = std::move(observer)](const QString& host) { observer(macPathOf(host)); });
}

QString SandboxFileSystem::createFolder(const QString& macPath) {
    live_.createDirectory(writableHostPath(macPath), true);
    return macPath;
}

QString SandboxFileSystem::createFile(const QString& macPath, const QByteArray& contents,
                                      int mode) {
    const QString host = writableHostPath(macPath);
    // Building the Mac's files needs no durable write (no sync): it is throwaway. A file
    // there already is replaced, so the new one is born at `mode`; a link is written through.
    // Most files are new in a folder that stands: that is tried first.
    const QByteArray name = QFile::encodeName(host);
    const auto create = [&name, mode](int how) {
        return ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | how,
                      static_cast<mode_t>(mode) & 07777);
    };
    // O_EXCL on the first try covers the common case of a new file in an existing folder; ENOENT
    // or ENOTDIR leads to creating the parents and trying once more.
    int fd = create(O_EXCL);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        live_.createDirectory(host.left(host.lastIndexOf(u'/')), true);
        fd = create(O_EXCL);
    }
    // On EEXIST, a symlink is opened with O_TRUNC, which writes through it. A regular file is
    // unlinked, so the new file is created at `mode`. For anything else, such as a folder, the
    // second O_EXCL open fails and is reported.
    if (fd < 0 && errno == EEXIST) {
        struct stat st {};
        const bool link = ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode);
        if (!link && S_ISREG(st.st_mode))
            ::unlink(name.constData());
        fd = create(link ? O_TRUNC : O_EXCL);
    }
    if (fd < 0)
        throw SystemError::fromErrno(errno, QStringLiteral("Cannot create ") + macPath);
    qsizetype done = 0;
    // Short writes continue from `done` and EINTR is retried; a zero or failed write stops the
    // loop, and the size check below then reports EIO.
    while (done < contents.size()) {
        const ssize_t n =
            ::write(fd, contents.constData() + done, static_cast<size_t>(contents.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // What the umask took is given back on the open file, not through its path again.
    const auto bits = static_cast<mode_t>(mode) & 07777;
    struct stat st {};
    // open() applies the umask, so with umask 077 a requested 0755 arrives as 0700; fchmod on the
    // descriptor restores the missing bits.
    const bool atMode =
        ::fstat(fd, &st) == 0 && ((st.st_mode & 07777) == bits || ::fchmod(fd, bits) == 0);
    if (::close(fd) != 0 || done != contents.size() || !atMode)
        throw SystemError(EIO, QStringLiteral("Cannot create ") + macPath);
    return macPath;
}

QString SandboxFileSystem::createExecutable(const QString& macPath, const QString& body) {
    // A body of "echo hi" becomes "#!/bin/sh\necho hi\n", written at mode 0755.
    return createFile(macPath, ("#!/bin/sh\n" + body + "\n").toUtf8(), 0755);
}

QString SandboxFileSystem::createSymlink(const QString& macPath, const QString& target) {
    const QString host = writableHostPath(macPath);
    live_.createDirectory(host.left(host.lastIndexOf(u'/')), true);
    // An absolute target is stored as its host path so the link resolves inside the sandbox; a
    // relative target is kept as given and resolves from the link's own folder. Any failure of
    // QFile::link is reported as EEXIST.
    const QString stored = target.startsWith(u'/') ? hostPath(target) : target;
    if (!QFile::link(stored, host))
        throw SystemError(EEXIST, QStringLiteral("Cannot create the link ") + macPath);
    return macPath;
}

QByteArray SandboxFileSystem::contents(const QString& macPath) const {
    try {
        // hostPath throws SystemError for a relative path, so that case also yields an empty
        // array.
        return live_.readData(hostPath(macPath));
    } catch (const SystemError&) {
        return {};
    }
}

bool SandboxFileSystem::fileExists(const QString& path) const {
    // The relative-path test comes first because hostPath would throw for such a path.
    return path.startsWith(u'/') && live_.fileExists(hostPath(path));
}

bool SandboxFileSystem::fileExists(const QString& path, bool* isDirectory) const {
    if (!path.startsWith(u'/')) {
        if (isDirectory)
            *isDirectory = false;
        return false;
    }
    return live_.fileExists(hostPath(path), isDirectory);
}

bool SandboxFileSystem::isExecutableFile(const QString& path) const {
    return path.startsWith(u'/') && live_.isExecutableFile(hostPath(path));
}

std::optional<FileIdentity> SandboxFileSystem::fileIdentity(const QString& path) const {
    try {
        return live_.fileIdentity(hostPath(path));
    } catch (const Error&) {
        return std::nullopt; // relative, or outside the Mac
    }
}

std::optional<QString> SandboxFileSystem::folderOthersCanChange(const QString& path) const {
    const auto folder = live_.folderOthersCanChange(hostPath(path));
    return folder ? std::optional(macPathOf(*folder)) : std::nullopt;
}

QString SandboxFileSystem::removeWriteForOthers(const QString& path) {
    return mapped([&] {
        // Where a link leads out of this Mac, nothing is changed.
        const QString folder = QFileInfo(writableHostPath(path)).canonicalFilePath();
        if (folder.isEmpty())
            throw SystemError::fromErrno(ENOENT, path);
        // The resolved host path is turned back into a Mac path and checked for writability again,
        // so a link that resolves into a shared folder is refused with EACCES.
        return macPathOf(live_.removeWriteForOthers(writableHostPath(macPathOf(folder))));
    });
}

QStringList SandboxFileSystem::contentsOfDirectory(const QString& path) const {
    return mapped([&] { return live_.contentsOfDirectory(hostPath(path)); });
}

void SandboxFileSystem::createDirectory(const QString& path, bool withIntermediateDirectories) {
    mapped([&] { live_.createDirectory(writableHostPath(path), withIntermediateDirectories); });
}

void SandboxFileSystem::createDirectoryWithMode(const QString& path, int mode) {
    mapped([&] { live_.createDirectoryWithMode(writableHostPath(path), mode); });
}

void SandboxFileSystem::removeItem(const QString& path) {
    mapped([&] { live_.removeItem(writableHostPath(path)); });
}

void SandboxFileSystem::moveItem(const QString& from, const QString& to) {
    mapped([&] { live_.moveItem(writableHostPath(from), writableHostPath(to)); });
}

FileAttributes SandboxFileSystem::attributesOfItem(const QString& path) const {
    return mapped([&] { return live_.attributesOfItem(hostPath(path)); });
}

void SandboxFileSystem::setAttributes(const FileAttributes& attributes, const QString& path) {
    mapped([&] { live_.setAttributes(attributes, writableHostPath(path)); });
}

void SandboxFileSystem::write(const QString& text, const QString& path, bool atomically) {
    mapped([&] { live_.write(text, writableHostPath(path), atomically); });
}

QByteArray SandboxFileSystem::readData(const QString& path) const {
    return readDataAtMost(path, kReadLimit);
}

QByteArray SandboxFileSystem::readDataAtMost(const QString& path, qint64 limit) const {
    // The refusal names the file through shownFromHome, while system errors carry the host path
    // that mapped() rewrites.
    return mapped(
        [&] { return RegularFileReader::read(hostPath(path), limit, shownFromHome(*this, path)); });
}

void SandboxFileSystem::writeData(const QByteArray& data, const QString& path) {
    mapped([&] { live_.writeData(data, writableHostPath(path)); });
}

void SandboxFileSystem::writeDataWithMode(const QByteArray& data, const QString& path, int mode) {
    mapped([&] { live_.writeDataWithMode(data, writableHostPath(path), mode); });
}

QString SandboxFileSystem::writeDraft(const QByteArray& data, const QString& path,
                                      std::optional<int> mode) {
    return mapped([&] {
        // The draft's Mac path is returned so that commitDraft or exchangeDraft can take it back
        // and map it again.
        const QString draft = live_.writeDraft(data, writableHostPath(path), mode);
        return macPathOf(draft);
    });
}

void SandboxFileSystem::commitDraft(const QString& draft, const QString& path) {
    mapped([&] { live_.commitDraft(writableHostPath(draft), writableHostPath(path)); });
}

std::shared_ptr<void> SandboxFileSystem::takeTurn(const QString& path) {
    // Only hostPath is used here, so a turn can be taken on a path inside a shared folder as well.
    return mapped([&] { return live_.takeTurn(hostPath(path)); });
}

void SandboxFileSystem::appendData(const QByteArray& data, const QString& path) {
    mapped([&] { live_.appendData(data, writableHostPath(path)); });
}

bool SandboxFileSystem::exchangeDraft(const QString& draft, const QString& path, bool takeMode) {
    return mapped([&] {
        return live_.exchangeDraft(writableHostPath(draft), writableHostPath(path), takeMode);
    });
}

QString SandboxFileSystem::readText(const QString& path) const {
    // readData has already mapped its own errors; the outer mapped() rewrites the host path given
    // to decodeText for its message.
    return mapped([&] { return LiveFileSystem::decodeText(readData(path), hostPath(path)); });
}

QString SandboxFileSystem::cachesDirectory() {
    // The folder is created on every call; createFolder makes any missing parents.
    return createFolder(home_ + QStringLiteral("/Library/Caches"));
}

QString SandboxFileSystem::applicationSupportDirectory(bool create) {
    const QString path = home_ + QStringLiteral("/Library/Application Support");
    return create ? createFolder(path) : path;
}

QString SandboxFileSystem::temporaryDirectory() const {
    return QStringLiteral("/tmp");
}

} // namespace tovr
