/*
 * Test doubles for telemetry: a file system held in memory and a capture of logged messages.
 * MemoryFileSystem keeps files and created folders under one mutex. Writes need their parent
 * folder to have been created, and they throw ENOSPC while failWrites is set. Reading or removing
 * a missing file throws ENOENT; listings, moves and attributes do nothing or return empty values,
 * and drafts throw ENOTSUP. LogCapture installs a process-wide Qt message handler, keeps messages
 * of its category in a static list, and puts the previous handler back when destroyed.
 */
#pragma once

#include "platform/Error.h"
#include "platform/FileSystemOperating.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <cerrno>
#include <mutex>

namespace tovr::test {

// Files in memory, safe from any thread, with switches that make operations fail.
class MemoryFileSystem : public FileSystemOperating {
public:
    // When true, writeData, and with it write and writeDataWithMode, throws ENOSPC before the
    // folder is checked.
    bool failWrites = false;
    // When true, applicationSupportDirectory throws EACCES instead of returning its fixed path.
    bool failApplicationSupport = false;

    // Skips failWrites and the folder check, so a test can seed files under folders that were
    // never created.
    void put(const QString& path, const QByteArray& data) {
        std::lock_guard guard(lock_);
        files_[path] = data;
    }
    std::optional<QByteArray> contents(const QString& path) const {
        std::lock_guard guard(lock_);
        auto it = files_.find(path);
        return it == files_.end() ? std::nullopt : std::optional(*it);
    }

    // Sees files only; the two-argument overload also counts created folders.
    bool fileExists(const QString& path) const override { return contents(path).has_value(); }
    bool fileExists(const QString& path, bool* isDirectory) const override {
        std::lock_guard guard(lock_);
        *isDirectory = folders_.contains(path);
        return *isDirectory || files_.contains(path);
    }
    bool isExecutableFile(const QString&) const override { return false; }
    QStringList contentsOfDirectory(const QString&) const override { return {}; }
    // Paths are recorded exactly as given; parents are not added, so creating a/b/c does not make
    // a/b exist.
    void createDirectory(const QString& path, bool) override {
        std::lock_guard guard(lock_);
        folders_.insert(path);
    }
    void createDirectoryWithMode(const QString& path, int) override {
        // Delegates before taking any lock, since createDirectory takes the non-recursive mutex
        // itself.
        createDirectory(path, false);
    }
    void removeItem(const QString& path) override {
        std::lock_guard guard(lock_);
        // Only files are removed; a folder's path or a missing file throws ENOENT, and folders_
        // never shrinks.
        if (!files_.remove(path))
            throw SystemError(ENOENT, path + QStringLiteral(": No such file or directory"));
    }
    // Does nothing: the file stays at its old path.
    void moveItem(const QString&, const QString&) override {}
    FileAttributes attributesOfItem(const QString&) const override { return {}; }
    void setAttributes(const FileAttributes&, const QString&) override {}
    QString homeDirectory() const override { return QStringLiteral("/Users/ana"); }
    void write(const QString& text, const QString& path, bool) override {
        writeData(text.toUtf8(), path);
    }
    // contents takes and releases the lock, so the throw happens outside it.
    QByteArray readData(const QString& path) const override {
        if (auto data = contents(path))
            return *data;
        throw SystemError(ENOENT, path + QStringLiteral(": No such file or directory"));
    }
    void writeData(const QByteArray& data, const QString& path) override {
        std::lock_guard guard(lock_);
        if (failWrites)
            throw SystemError(ENOSPC, QStringLiteral("No space left on device"));
        // QFileInfo::path gives the parent, e.g. writing ".../Application Support/x.json" needs
        // exactly ".../Application Support" to have been created first.
        if (!folders_.contains(QFileInfo(path).path()))
            throw SystemError(ENOENT, path + QStringLiteral(": No such file or directory"));
        files_[path] = data;
    }
    void writeDataWithMode(const QByteArray& data, const QString& path, int) override {
        writeData(data, path);
    }
    QString writeDraft(const QByteArray&, const QString&, std::optional<int>) override {
        throw SystemError(ENOTSUP, QStringLiteral("Not used by telemetry"));
    }
    void commitDraft(const QString&, const QString&) override {
        throw SystemError(ENOTSUP, QStringLiteral("Not used by telemetry"));
    }
    QString readText(const QString& path) const override {
        return QString::fromUtf8(readData(path));
    }
    QString cachesDirectory() override { return QStringLiteral("/Users/ana/Library/Caches"); }
    QString applicationSupportDirectory(bool) override {
        if (failApplicationSupport)
            throw SystemError(EACCES, QStringLiteral("Permission denied"));
        return QStringLiteral("/Users/ana/Library/Application Support");
    }
    QString temporaryDirectory() const override { return QStringLiteral("/tmp"); }

private:
    // Mutable so that const readers can lock it; one mutex guards both files_ and folders_.
    mutable std::mutex lock_;
    QMap<QString, QByteArray> files_;
    QSet<QString> folders_;
};

// Collects the warnings logged under one category while it lives.
class LogCapture {
public:
    explicit LogCapture(const char* category = "tovr.telemetry") {
        std::lock_guard guard(lock());
        category_ = category;
        // The store is static and shared by every instance, so constructing a capture drops lines
        // kept by an earlier one.
        linesStore().clear();
        // The handler is process-wide and catches messages from any thread; handle does not pass
        // them on to previous_.
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    QStringList lines() const {
        std::lock_guard guard(lock());
        return linesStore();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        std::lock_guard guard(lock());
        // Categories are compared by name, and a message without a category is dropped.
        if (context.category && category_ == context.category)
            linesStore().append(message);
    }
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
    static QStringList& linesStore() {
        static QStringList l;
        return l;
    }
    static inline QByteArray category_;
    QtMessageHandler previous_ = nullptr;
};

} // namespace tovr::test
