#include "platform/LiveKeyValueStore.h"

#include <QCoreApplication>
#include <QSettings>

namespace tovr {

LiveKeyValueStore::LiveKeyValueStore()
    : LiveKeyValueStore([format = QSettings::defaultFormat(),
                         organization = QCoreApplication::organizationName(),
                         application = QCoreApplication::applicationName()] {
          return std::make_unique<QSettings>(format, QSettings::UserScope, organization,
                                             application);
      }) {}

LiveKeyValueStore::LiveKeyValueStore(const QString& settingsFile)
    : LiveKeyValueStore([settingsFile] {
          return std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
      }) {}

LiveKeyValueStore::LiveKeyValueStore(const QString& organization, const QString& application)
    : LiveKeyValueStore([=] { return std::make_unique<QSettings>(organization, application); }) {}

LiveKeyValueStore::LiveKeyValueStore(std::function<std::unique_ptr<QSettings>()> open)
    : open_(std::move(open)) {
    const auto settings = open_();
    for (const QString& key : settings->allKeys())
        values_.insert(key, settings->value(key));
}

LiveKeyValueStore::~LiveKeyValueStore() = default;

void LiveKeyValueStore::set(const std::optional<QVariant>& value, const QString& key) {
    const bool present = value && value->isValid();
    std::unique_lock lock(lock_);
    if (present)
        values_.insert(key, *value);
    else
        values_.remove(key);
    unwritten_.insert(key, present ? value : std::nullopt);
    if (std::exchange(writing_, true))
        return;
    while (!unwritten_.isEmpty()) {
        const auto changes = std::exchange(unwritten_, {});
        lock.unlock();
        const auto settings = open_();
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value())
                settings->setValue(it.key(), *it.value());
            else
                settings->remove(it.key());
        }
        settings->sync();
        lock.lock();
    }
    writing_ = false;
}

std::optional<QString> LiveKeyValueStore::string(const QString& key) const {
    std::lock_guard guard(lock_);
    const QVariant value = values_.value(key);
    if (!value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        return std::nullopt; // lists, maps and the like are no text
    }
}

std::optional<bool> LiveKeyValueStore::boolean(const QString& key) const {
    std::lock_guard guard(lock_);
    const QVariant value = values_.value(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // INI files keep every value as text.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

} // namespace tovr
