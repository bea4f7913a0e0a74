#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace tovr {

// Small persistent settings by key.
class KeyValueStoring {
public:
    // The keys of a change that could not be written, and why, in plain words ("the settings
    // file … is read-only"): the change lasts only until the application ends.
    using WriteFailure = std::function<void(const QStringList& keys, const QString& why)>;

    virtual ~KeyValueStoring() = default;
    // Stores a value; an absent value removes the key.
    virtual void set(const std::optional<QVariant>& value, const QString& key) = 0;
    virtual std::optional<QString> string(const QString& key) const = 0;
    virtual std::optional<bool> boolean(const QString& key) const = 0;
    // `heard` is told of each change that could not be written from now on, on the thread
    // that wrote it; one listener, a new one replaces it. A store that never fails ignores it.
    virtual void onWriteFailure(WriteFailure heard) { (void)heard; }
};

} // namespace tovr
