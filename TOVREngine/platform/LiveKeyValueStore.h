#pragma once

#include "platform/KeyValueStoring.h"

#include <QHash>

#include <functional>
#include <memory>
#include <mutex>

class QSettings;

namespace tovr {

// Settings kept with QSettings. Each change is written through at once, so another store
// over the same settings (or the next launch) sees it; when another thread is writing, that
// thread writes this change too, right after. Reads answer from memory and never wait for a
// write: a slow or hung disk under a worker's write does not hold the window.
class LiveKeyValueStore final : public KeyValueStoring {
public:
    // The application's own settings (its organisation and application names).
    LiveKeyValueStore();
    // Settings in the INI file at `settingsFile` (tests).
    explicit LiveKeyValueStore(const QString& settingsFile);
    // The user's settings under other organisation and application names (a scope apart).
    LiveKeyValueStore(const QString& organization, const QString& application);
    ~LiveKeyValueStore() override;

    void set(const std::optional<QVariant>& value, const QString& key) override;
    std::optional<QString> string(const QString& key) const override;
    std::optional<bool> boolean(const QString& key) const override;

private:
    explicit LiveKeyValueStore(std::function<std::unique_ptr<QSettings>()> open);

    // A QSettings object of its own for each write, made and ended on the writing thread: a
    // long-lived one would finish a write on the thread that made it, waiting for this one.
    const std::function<std::unique_ptr<QSettings>()> open_;

    mutable std::mutex lock_; // guards the fields below, never held across file I/O
    QHash<QString, QVariant> values_;
    QHash<QString, std::optional<QVariant>> unwritten_;
    bool writing_ = false; // one thread at a time writes, the one that set this
};

} // namespace tovr
