#pragma once

#include "platform/KeyValueStoring.h"

#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace tovr {

// Settings kept with QSettings. Each change is written through at once, so another store
// over the same settings (or the next launch) sees it; when another thread is writing, that
// thread writes this change too, right after. A change made on the GUI thread is written on a
// worker, and reads answer from memory without waiting for a write: a slow or hung disk never
// holds the window. A change that could not be written is kept in memory, tried again with
// the next write, and told to the listener with why.
class LiveKeyValueStore final : public KeyValueStoring {
public:
    // The application's own settings (its organisation and application names).
    LiveKeyValueStore();
    // Settings in the INI file at `settingsFile` (tests).
    explicit LiveKeyValueStore(const QString& settingsFile);
    // The user's settings under other organisation and application names (a scope apart).
    LiveKeyValueStore(const QString& organization, const QString& application);
    // Settings that `open` opens, once to read and once for each write: a settings file slow
    // to open, for tests.
    explicit LiveKeyValueStore(std::function<std::unique_ptr<QSettings>()> open);
    // Waits a moment for a write under way, so the next store over the same settings sees it;
    // a write stuck longer is left to finish on its own.
    ~LiveKeyValueStore() override;

    void set(const std::optional<QVariant>& value, const QString& key) override;
    std::optional<QString> string(const QString& key) const override;
    std::optional<bool> boolean(const QString& key) const override;
    void onWriteFailure(WriteFailure heard) override;

    // How long the store, when it ends, waits for a write under way.
    static constexpr std::chrono::milliseconds kWriteWait{1000};

private:
    // What a write uses, shared with a write under way on a worker so it never outlives it.
    struct State;

    const std::shared_ptr<State> state_;
};

} // namespace tovr
