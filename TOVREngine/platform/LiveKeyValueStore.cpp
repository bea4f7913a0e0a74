#include "platform/LiveKeyValueStore.h"

#include "platform/WorkerTask.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSettings>
#include <QStorageInfo>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <utility>

namespace tovr {

namespace {

// Why the settings file `file` could not be written, as a person can act on it.
QString whyNotWritten(const QString& file) {
    const QFileInfo info(file);
    if (info.isDir())
        return QStringLiteral("a folder stands where the settings file ") + file +
               QStringLiteral(" belongs");
    if (info.exists() && !info.isWritable())
        return QStringLiteral("the settings file ") + file + QStringLiteral(" is read-only");
    // The nearest folder on the way that is there, and what stands in the way of the rest.
    QString folder = info.absolutePath();
    while (!QFileInfo::exists(folder) && QFileInfo(folder).path() != folder)
        folder = QFileInfo(folder).path();
    const QFileInfo there(folder);
    if (there.exists() && !there.isDir())
        return QStringLiteral("a file stands where the settings folder ") + folder +
               QStringLiteral(" belongs");
    if (there.exists() && !there.isWritable())
        return QStringLiteral("the settings folder ") + folder +
               QStringLiteral(" can't be written to");
    const QStorageInfo volume(folder);
    if (volume.isValid() && volume.bytesAvailable() < 64 * 1024)
        return QStringLiteral("the disk that holds ") + file + QStringLiteral(" is full");
    return QStringLiteral("the settings file ") + file + QStringLiteral(" couldn't be written");
}

} // namespace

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

struct LiveKeyValueStore::State {
    explicit State(std::function<std::unique_ptr<QSettings>()> open) : open(std::move(open)) {}

    // Writes every change not yet written, and those made meanwhile, then lets the next
    // change find no writer. Called by the one thread that set `writing`.
    void writeAll() {
        std::unique_lock guard(lock);
        // However the loop ends (an exception from the file), the next change writes itself.
        const auto done = qScopeGuard([&] {
            if (!guard.owns_lock())
                guard.lock();
            writing = false;
            written.notify_all();
        });
        while (!unwritten.isEmpty()) {
            const auto fresh = std::exchange(unwritten, {});
            // What could not be written before goes with this write, under what is newer.
            auto changes = std::exchange(failed, {});
            changes.insert(fresh);
            const WriteFailure tell = heard;
            guard.unlock();
            const auto settings = open();
            for (auto it = changes.begin(); it != changes.end(); ++it) {
                if (it.value())
                    settings->setValue(it.key(), *it.value());
                else
                    settings->remove(it.key());
            }
            settings->sync();
            const bool written = settings->status() == QSettings::NoError;
            const QString why = written ? QString() : whyNotWritten(settings->fileName());
            if (!written && tell)
                tell(fresh.keys(), why);
            guard.lock();
            if (!written)
                for (auto it = changes.begin(); it != changes.end(); ++it)
                    if (!unwritten.contains(it.key()))
                        failed.insert(it.key(), it.value());
        }
    }

    // A QSettings object of its own for each write, made and ended on the writing thread: a
    // long-lived one would finish a write on the thread that made it, waiting for this one.
    const std::function<std::unique_ptr<QSettings>()> open;

    std::mutex lock;                 // guards the fields below, never held across file I/O
    std::condition_variable written; // `writing` went false
    QHash<QString, QVariant> values;
    QHash<QString, std::optional<QVariant>> unwritten;
    QHash<QString, std::optional<QVariant>> failed; // tried again with the next write
    WriteFailure heard;
    bool writing = false; // one thread at a time writes, the one that set this
};

LiveKeyValueStore::LiveKeyValueStore(std::function<std::unique_ptr<QSettings>()> open)
    : state_(std::make_shared<State>(std::move(open))) {
    const auto settings = state_->open();
    for (const QString& key : settings->allKeys())
        state_->values.insert(key, settings->value(key));
}

LiveKeyValueStore::~LiveKeyValueStore() {
    std::unique_lock guard(state_->lock);
    state_->written.wait_for(guard, kWriteWait, [this] { return !state_->writing; });
}

void LiveKeyValueStore::set(const std::optional<QVariant>& value, const QString& key) {
    const bool present = value && value->isValid();
    {
        std::lock_guard guard(state_->lock);
        if (present)
            state_->values.insert(key, *value);
        else
            state_->values.remove(key);
        state_->unwritten.insert(key, present ? value : std::nullopt);
        if (std::exchange(state_->writing, true))
            return;
    }
    // The window never waits on the disk; a worker's change is written on that worker.
    const auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        try {
            WorkerTask::launch(WorkerTask::make(),
                               [state = state_](WorkerTask&) { state->writeAll(); });
            return;
        } catch (const std::system_error&) {
            // No thread to be had: better a wait than a change never written.
        }
    }
    state_->writeAll();
}

void LiveKeyValueStore::onWriteFailure(WriteFailure heard) {
    std::lock_guard guard(state_->lock);
    state_->heard = std::move(heard);
}

std::optional<QString> LiveKeyValueStore::string(const QString& key) const {
    std::lock_guard guard(state_->lock);
    const QVariant value = state_->values.value(key);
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
    std::lock_guard guard(state_->lock);
    const QVariant value = state_->values.value(key);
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
