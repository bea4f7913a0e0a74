/*
 * Wraps a FileSystemOperating and passes each call on to it unchanged, with the same arguments,
 * returning its result. The wrapper keeps no state of its own beyond the shared inner file system,
 * so reads and writes made through it and through the inner object see the same files. A subclass
 * overrides only the calls it wants to watch or alter and can reach the inner object directly for
 * anything else.
 */
#pragma once

#include "platform/FileSystemOperating.h"

#include <memory>

namespace tovr::test {

// Hands every call to another file system; a test double overrides the calls it watches.
class ForwardingFileSystem : public FileSystemOperating {
public:
    // Each forwarded call dereferences inner_ without a check, so a null inner must not be passed;
    // the wrapper shares ownership, keeping the inner file system alive as long as itself.
    explicit ForwardingFileSystem(std::shared_ptr<FileSystemOperating> inner)
        : inner_(std::move(inner)) {}

    bool fileExists(const QString& p) const override { return inner_->fileExists(p); }
    // The flag pointer goes on as given, so whatever the inner file system writes into it reaches
    // the caller.
    bool fileExists(const QString& p, bool* d) const override { return inner_->fileExists(p, d); }
    bool isExecutableFile(const QString& p) const override { return inner_->isExecutableFile(p); }
    QStringList contentsOfDirectory(const QString& p) const override {
        return inner_->contentsOfDirectory(p);
    }
    void createDirectory(const QString& p, bool i) override { inner_->createDirectory(p, i); }
    void createDirectoryWithMode(const QString& p, int mode) override {
        inner_->createDirectoryWithMode(p, mode);
    }
    void removeItem(const QString& p) override { inner_->removeItem(p); }
    void moveItem(const QString& f, const QString& t) override { inner_->moveItem(f, t); }
    FileAttributes attributesOfItem(const QString& p) const override {
        return inner_->attributesOfItem(p);
    }
    void setAttributes(const FileAttributes& a, const QString& p) override {
        inner_->setAttributes(a, p);
    }
    QString homeDirectory() const override { return inner_->homeDirectory(); }
    void write(const QString& text, const QString& p, bool atomically) override {
        inner_->write(text, p, atomically);
    }
    QByteArray readData(const QString& p) const override { return inner_->readData(p); }
    QByteArray readDataAtMost(const QString& p, qint64 limit) const override {
        return inner_->readDataAtMost(p, limit);
    }
    void writeData(const QByteArray& data, const QString& p) override {
        inner_->writeData(data, p);
    }
    void writeDataWithMode(const QByteArray& data, const QString& p, int mode) override {
        inner_->writeDataWithMode(data, p, mode);
    }
    // The draft path returned here is the inner file system's own, which is why commitDraft and
    // exchangeDraft must also forward: a draft made through the wrapper is settled by the same
    // inner object.
    QString writeDraft(const QByteArray& data, const QString& p, std::optional<int> mode) override {
        return inner_->writeDraft(data, p, mode);
    }
    void commitDraft(const QString& draft, const QString& p) override {
        inner_->commitDraft(draft, p);
    }
    bool exchangeDraft(const QString& draft, const QString& p, bool takeMode) override {
        return inner_->exchangeDraft(draft, p, takeMode);
    }
    // The inner file system's handle is returned as is, so how long the turn lasts rests with
    // whoever holds this pointer.
    std::shared_ptr<void> takeTurn(const QString& p) override { return inner_->takeTurn(p); }
    void appendData(const QByteArray& data, const QString& p) override {
        inner_->appendData(data, p);
    }
    QString readText(const QString& p) const override { return inner_->readText(p); }
    QString cachesDirectory() override { return inner_->cachesDirectory(); }
    QString applicationSupportDirectory(bool c) override {
        return inner_->applicationSupportDirectory(c);
    }
    QString temporaryDirectory() const override { return inner_->temporaryDirectory(); }
    std::optional<FileIdentity> fileIdentity(const QString& p) const override {
        return inner_->fileIdentity(p);
    }
    std::optional<QString> folderOthersCanChange(const QString& p) const override {
        return inner_->folderOthersCanChange(p);
    }
    QString removeWriteForOthers(const QString& p) override {
        return inner_->removeWriteForOthers(p);
    }

protected:
    // Protected so a subclass can delegate the calls it handles itself.
    std::shared_ptr<FileSystemOperating> inner_;
};

} // namespace tovr::test
