/*
 * A read-only FileSystemOperating for tests. Files and folders are path strings in two sets. A
 * path counts as a folder if it was added as one or if any stored path lies beneath it.
 * contentsOfDirectory builds immediate child names from those strings and throws ENOENT for
 * non-folders and for paths marked unreadable. Every method that writes, reads contents, reads
 * attributes or asks for caches or application-support folders throws EPERM through refuse().
 */
#pragma once

#include "platform/Error.h"
#include "platform/FileSystemOperating.h"

#include <QSet>

#include <cerrno>

namespace tovr::test {

// Just enough of a file system for code that only looks: files and folders by absolute
// path, with every parent folder implied. Anything that writes is refused.
class InMemoryFileSystem : public FileSystemOperating {
public:
    explicit InMemoryFileSystem(QString home = QStringLiteral("/Users/ana"))
        : home_(std::move(home)) {}

    // Any added file also answers true to isExecutableFile.
    void addFile(const QString& path) { files_.insert(path); }
    void addFolder(const QString& path) { folders_.insert(path); }
    // Listing the folder fails as if it could not be read.
    void makeUnreadable(const QString& path) { unreadable_.insert(path); }

    bool fileExists(const QString& path) const override {
        bool isDirectory = false;
        return fileExists(path, &isDirectory);
    }
    // A path in files_ is a file even if other paths lie beneath it. isDirectory is written on
    // both paths, so it must point to a bool.
    bool fileExists(const QString& path, bool* isDirectory) const override {
        if (files_.contains(path)) {
            *isDirectory = false;
            return true;
        }
        *isDirectory = isFolder(path);
        return *isDirectory;
    }
    // Folders are never executable; every added file is.
    bool isExecutableFile(const QString& path) const override { return files_.contains(path); }
    QStringList contentsOfDirectory(const QString& path) const override {
        // An unreadable folder still exists for fileExists; only listing it fails.
        if (!isFolder(path) || unreadable_.contains(path))
            throw SystemError(ENOENT, path);
        QSet<QString> names;
        const QString prefix = path + QLatin1Char('/');
        // With files {"/a/b/c", "/a/d"} and path "/a", the prefix is "/a/", the cut gives "b/c"
        // and "d", and the first sections are "b" and "d". The set merges repeats, and the
        // result's order follows the set's, which is unspecified.
        for (const auto& item : files_ + folders_)
            if (item.startsWith(prefix))
                names.insert(item.mid(prefix.size()).section(QLatin1Char('/'), 0, 0));
        return QStringList(names.begin(), names.end());
    }
    void createDirectory(const QString&, bool) override { refuse(); }
    void createDirectoryWithMode(const QString&, int) override { refuse(); }
    void removeItem(const QString&) override { refuse(); }
    void moveItem(const QString&, const QString&) override { refuse(); }
    FileAttributes attributesOfItem(const QString&) const override { refuse(); }
    void setAttributes(const FileAttributes&, const QString&) override { refuse(); }
    QString homeDirectory() const override { return home_; }
    void write(const QString&, const QString&, bool) override { refuse(); }
    QByteArray readData(const QString&) const override { refuse(); }
    void writeData(const QByteArray&, const QString&) override { refuse(); }
    void writeDataWithMode(const QByteArray&, const QString&, int) override { refuse(); }
    QString writeDraft(const QByteArray&, const QString&, std::optional<int>) override { refuse(); }
    void commitDraft(const QString&, const QString&) override { refuse(); }
    QString readText(const QString&) const override { refuse(); }
    QString cachesDirectory() override { refuse(); }
    QString applicationSupportDirectory(bool) override { refuse(); }
    QString temporaryDirectory() const override { return QStringLiteral("/tmp"); }

private:
    bool isFolder(const QString& path) const {
        if (folders_.contains(path))
            return true;
        // The trailing slash keeps "/ab/x" from making "/a" a folder.
        const QString prefix = path + QLatin1Char('/');
        for (const auto& item : files_ + folders_)
            if (item.startsWith(prefix))
                return true;
        return false;
    }
    // [[noreturn]] lets the overrides that return a value skip their return statements.
    [[noreturn]] static void refuse() { throw SystemError(EPERM, QStringLiteral("read-only")); }

    QString home_;
    QSet<QString> files_;
    QSet<QString> folders_;
    QSet<QString> unreadable_;
};

} // namespace tovr::test
