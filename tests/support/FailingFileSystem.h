#pragma once

#include "platform/Error.h"
#include "support/ForwardingFileSystem.h"

#include <cerrno>

namespace tovr::test {

// Forwards to another file system, but fails every write whose path ends with `failOn`,
// to make a copy stop part-way.
class FailingFileSystem final : public ForwardingFileSystem {
public:
    FailingFileSystem(std::shared_ptr<FileSystemOperating> inner, QString failOn)
        : ForwardingFileSystem(std::move(inner)), failOn_(std::move(failOn)) {}

    void write(const QString& text, const QString& p, bool atomically) override {
        check(p);
        inner_->write(text, p, atomically);
    }
    void writeData(const QByteArray& data, const QString& p) override {
        check(p);
        inner_->writeData(data, p);
    }
    void writeDataWithMode(const QByteArray& data, const QString& p, int mode) override {
        check(p);
        inner_->writeDataWithMode(data, p, mode);
    }
    QString writeDraft(const QByteArray& data, const QString& p, std::optional<int> mode) override {
        check(p);
        return inner_->writeDraft(data, p, mode);
    }

private:
    void check(const QString& path) const {
        if (path.endsWith(failOn_))
            throw SystemError(ENOSPC, QStringLiteral("No space left on device"));
    }

    QString failOn_;
};

// Forwards to another file system, but refuses everything inside `folder` with EPERM, as
// macOS does with a protected folder the application was not allowed: the folder itself can
// be seen, nothing in it.
class RefusingFileSystem final : public ForwardingFileSystem {
public:
    RefusingFileSystem(std::shared_ptr<FileSystemOperating> inner, QString folder)
        : ForwardingFileSystem(std::move(inner)), folder_(std::move(folder)) {}

    bool fileExists(const QString& p) const override { return !inside(p) && inner_->fileExists(p); }
    bool fileExists(const QString& p, bool* d) const override {
        if (!inside(p))
            return inner_->fileExists(p, d);
        if (d)
            *d = false;
        return false;
    }
    FileAttributes attributesOfItem(const QString& p) const override {
        check(p);
        return inner_->attributesOfItem(p);
    }
    QStringList contentsOfDirectory(const QString& p) const override {
        check(p + u'/');
        return inner_->contentsOfDirectory(p);
    }
    void createDirectory(const QString& p, bool i) override {
        check(p);
        inner_->createDirectory(p, i);
    }
    void writeData(const QByteArray& data, const QString& p) override {
        check(p);
        inner_->writeData(data, p);
    }

private:
    bool inside(const QString& path) const { return path.startsWith(folder_ + u'/'); }
    void check(const QString& path) const {
        if (inside(path))
            throw SystemError::fromErrno(EPERM, path);
    }

    QString folder_;
};

} // namespace tovr::test
