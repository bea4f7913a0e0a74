/*
 * Runs telemetry on one worker thread fed by a job queue. track checks the properties on the
 * caller's thread, then posts a job that stamps the event, appends it to the pending list and
 * starts a flush. A flush sends the oldest pending event, saves the list to the pending file after
 * each attempt, and reposts itself, so newly tracked events join between sends. A process-wide
 * slot holds the shared instance, a test override that takes precedence, and a shut-down flag that
 * makes shared return null. requestStop drops queued jobs and cancels the request in flight; the
 * destructor then joins.
 */
#include "telemetry/TelemetryService.h"

#include "model/ProductConfig.h"
#include "platform/Logging.h"
#include "platform/SessionID.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tovr {

namespace {

// The process's instance and the one tests put in its place.
struct SharedSlot {
    std::mutex lock;
    std::shared_ptr<TelemetryService> instance;
    std::shared_ptr<TelemetryService> override;
    bool shutDown = false;

    SharedSlot() {
        // Made before the slot, so still there when the slot's destructor stops the worker.
        lcTelemetry();
    }
    // The destructor body runs before the members are destroyed, so shutdownShared can still lock
    // the mutex; after the post routine has already run, it finds no instance left to release.
    ~SharedSlot() { TelemetryService::shutdownShared(); }
};

SharedSlot& sharedSlot() {
    // A function-local static, made on first use with thread-safe initialisation.
    static SharedSlot slot;
    return slot;
}

} // namespace

// The shared instance

std::shared_ptr<TelemetryService> TelemetryService::shared() {
    auto& slot = sharedSlot();
    std::lock_guard guard(slot.lock);
    // A test override is returned even after shutdown.
    if (slot.override)
        return slot.override;
    if (slot.shutDown)
        return nullptr;
    if (!slot.instance) {
        slot.instance = std::make_shared<TelemetryService>(Configuration::live());
        // qAddPostRoutine needs an application object; without one, the slot's destructor at exit
        // is the only shutdown.
        if (QCoreApplication::instance())
            qAddPostRoutine(&TelemetryService::shutdownShared);
    }
    return slot.instance;
}

void TelemetryService::shutdownShared() {
    std::shared_ptr<TelemetryService> instance;
    {
        auto& slot = sharedSlot();
        std::lock_guard guard(slot.lock);
        slot.shutDown = true;
        // Moving empties slot.instance, and shutDown keeps shared from making a new one, so a
        // second shutdownShared has nothing to release.
        instance = std::move(slot.instance);
    }
    // Joins here, outside the lock, unless a caller still holds the instance.
    instance.reset();
}

bool TelemetryService::stopShared(std::chrono::milliseconds bound) {
    std::shared_ptr<TelemetryService> service;
    {
        auto& slot = sharedSlot();
        std::lock_guard guard(slot.lock);
        // The override is stopped in preference to the live instance; the copy keeps it alive
        // outside the lock while stop waits.
        service = slot.override ? slot.override : slot.instance;
    }
    // No instance means nothing to stop, which counts as success.
    return !service || service->stop(bound);
}

TelemetryService::ScopedShared::ScopedShared(std::shared_ptr<TelemetryService> service) {
    auto& slot = sharedSlot();
    std::lock_guard guard(slot.lock);
    // The previous override is kept, so nested scopes restore in reverse order.
    previous_ = std::exchange(slot.override, std::move(service));
}

TelemetryService::ScopedShared::~ScopedShared() {
    std::shared_ptr<TelemetryService> replaced;
    {
        auto& slot = sharedSlot();
        std::lock_guard guard(slot.lock);
        // replaced carries the outgoing override past the lock, so if this held its last reference
        // its destructor, which joins its worker, runs after the guard is released.
        replaced = std::exchange(slot.override, std::move(previous_));
    }
}

// Life cycle and the worker

TelemetryService::TelemetryService(Configuration configuration)
    : configuration_(std::move(configuration)),
      pendingFile_(configuration_.fs, configuration_.pendingFileURL) {
    // start is posted as the first job, so the session ID and URL session exist before any tracked
    // event's job runs.
    worker_ = std::thread([this] { run(); });
    post([this] { start(); });
}

TelemetryService::~TelemetryService() {
    // After the stop request, run returns at its next check, and join waits for the job in
    // progress, whose request has been cancelled.
    requestStop();
    worker_.join();
}

void TelemetryService::requestStop() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        // Queued jobs are discarded without running, so events held only in them are lost.
        jobs_.clear();
        if (inFlight_)
            inFlight_->cancel();
    }
    // stop_ lets the batch loop and the retry back-off see the stop in between jobs and pauses.
    stop_.requestStop();
    wake_.notify_all();
    idle_.notify_all();
}

bool TelemetryService::stop(std::chrono::milliseconds bound) {
    requestStop();
    std::unique_lock lock(lock_);
    // run sets ended_ as it returns; false means the worker stayed in a job past the bound.
    return idle_.wait_for(lock, bound, [this] { return ended_; });
}

void TelemetryService::post(std::function<void()> job) {
    {
        std::lock_guard guard(lock_);
        // After a stop, new jobs are dropped without notice.
        if (stopping_)
            return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void TelemetryService::run() {
    std::deque<std::function<void()>> batch;
    for (;;) {
        {
            std::unique_lock lock(lock_);
            // busy_ is cleared before idle_ is signalled, so waitUntilIdle sees nothing running
            // once the queue is empty.
            busy_ = false;
            if (jobs_.empty())
                idle_.notify_all();
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // A stop takes precedence over any remaining jobs, which requestStop has already
            // cleared.
            if (stopping_) {
                ended_ = true;
                idle_.notify_all();
                return;
            }
            // Everything queued at once: one lock round for many tracked events.
            batch.swap(jobs_);
            busy_ = true;
        }
        // A stop requested in the middle of a batch abandons the rest of it.
        while (!batch.empty() && !stop_.stopRequested()) {
            auto job = std::move(batch.front());
            batch.pop_front();
            job();
        }
        batch.clear();
    }
}

bool TelemetryService::waitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(lock_);
    // A stop also counts as idle, so no waiter stays blocked after one.
    return idle_.wait_for(lock, timeout, [this] { return stopping_ || (jobs_.empty() && !busy_); });
}

// Operations on the worker

void TelemetryService::start() {
    // With a key-value store the session ID comes from SessionID under the product's defaults
    // prefix; without one, each service gets a fresh random UUID.
    sessionID_ = configuration_.kvStore ? SessionID{configuration_.kvStore,
                                                    ProductConfig::current().userDefaultsPrefix}
                                              .current()
                                        : QUuid::createUuid();
    // No endpoint, nothing to post through.
    if (configuration_.urlSessionFactory && configuration_.endpointURL.isValid())
        urlSession_ = configuration_.urlSessionFactory();
    // Loading runs on the worker, so pending_ stays with one thread.
    loadPending();
}

void TelemetryService::track(const QString& name, const JSONObject& properties) {
    if (configuration_.disabled)
        return;
    // A property JSON cannot express would fail every post and every write of the queue,
    // holding back the events behind it: it never enters the queue.
    for (const auto& value : properties) {
        if (!value.isEncodable()) {
            qCWarning(lcTelemetry).noquote()
                << QStringLiteral("Telemetry: dropping event that cannot be encoded: ") + name;
            return;
        }
    }
    // The time is read on the caller's thread at the call, not when the job runs; with no clock a
    // null time is used.
    const QDateTime now = configuration_.now ? configuration_.now() : QDateTime();
    post([this, name, properties, now] {
        pending_.append(PendingEvent{sessionID_, now.toUTC().toString(Qt::ISODateWithMs),
                                     configuration_.appVersion, name, properties});
        // Every tracked event starts a flush; if one is already under way, flush returns at once
        // and the running flush reaches the new event in turn.
        flush();
    });
}

void TelemetryService::flush() {
    // Without a valid endpoint or a URL session, events only accumulate in memory and the file is
    // not written.
    if (isFlushing_ || !configuration_.endpointURL.isValid() || !urlSession_)
        return;
    isFlushing_ = true;
    flushNext();
}

// One send per job, so that events tracked meanwhile join the queue between sends.
void TelemetryService::flushNext() {
    if (pending_.isEmpty()) {
        isFlushing_ = false;
        return;
    }
    // The first send is attempt 0; true means the event is settled, sent or dropped, and false
    // keeps it for later.
    const bool finished = send(pending_.first(), 0);
    if (finished)
        pending_.removeFirst();
    // The file is rewritten after every attempt, whether or not the event was removed.
    pendingFile_.save(pending_);
    // A failed event ends this flush and stays first; the next flush, started by the next tracked
    // event, tries it again.
    if (!finished || stop_.stopRequested()) {
        isFlushing_ = false;
        return;
    }
    post([this] { flushNext(); });
}

QByteArray TelemetryService::encodePayload(const PendingEvent& event) const {
    QJsonObject payload;
    // The session ID goes out without braces and in lower case.
    payload.insert(QStringLiteral("session_id"),
                   event.sessionID.toString(QUuid::WithoutBraces).toLower());
    payload.insert(QStringLiteral("client_timestamp"), event.clientTimestamp);
    payload.insert(QStringLiteral("app_version"), event.appVersion);
    payload.insert(QStringLiteral("app_id"), configuration_.appID);
    payload.insert(QStringLiteral("run_context"), configuration_.runContext);
    payload.insert(QStringLiteral("event_name"), event.eventName);
    payload.insert(QStringLiteral("event_data"), toJsonObject(event.eventData));
    // The body is a compact JSON array holding the one event.
    return QJsonDocument(QJsonArray{payload}).toJson(QJsonDocument::Compact);
}

bool TelemetryService::send(const PendingEvent& event, int attempt) {
    QByteArray body;
    try {
        body = encodePayload(event);
    } catch (const EncodingError&) {
        qCWarning(lcTelemetry).noquote()
            << QStringLiteral("Telemetry: dropping event that cannot be encoded: ") +
                   event.eventName;
        // Counted as finished, so an event that cannot be encoded is removed instead of holding
        // back the queue.
        return true;
    }
    HTTPRequest request;
    request.url = configuration_.endpointURL;
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"},
                       {"Authorization", "Bearer " + configuration_.anonKey.toUtf8()}};
    request.body = std::move(body);
    request.timeoutSeconds = configuration_.requestTimeoutSeconds;

    auto cancellation = std::make_shared<HTTPCancellation>();
    {
        std::lock_guard guard(lock_);
        // Once stopping, no request starts, and false keeps the event pending.
        if (stopping_)
            return false;
        // Registered under the lock so requestStop can cancel this request from another thread.
        inFlight_ = cancellation;
    }
    std::optional<int> status;
    try {
        status = urlSession_->data(request, cancellation).second.statusCode;
    } catch (...) {
        // A transport failure of any kind is retried like a time-out.
    }
    {
        std::lock_guard guard(lock_);
        inFlight_.reset();
    }
    if (status && *status >= 200 && *status <= 299)
        return true;
    // A 4xx status would repeat on retry, so the event is dropped; other statuses and transport
    // failures go to the retry.
    if (status && *status >= 400 && *status <= 499) {
        qCWarning(lcTelemetry).noquote()
            << QStringLiteral("Telemetry: dropping event after ") + QString::number(*status) +
                   QStringLiteral(" (likely event_name or schema mismatch)");
        return true;
    }
    return retryAfterBackoff(event, attempt);
}

bool TelemetryService::retryAfterBackoff(const PendingEvent& event, int attempt) {
    // Past attempt 1 the event is kept for later, so one flush makes at most three sends of it
    // (attempts 0, 1 and 2).
    if (attempt > 1 || stop_.stopRequested())
        return false;
    // 0.5 s after the first attempt, 1 s after the second.
    const auto pause = std::chrono::milliseconds(250) * (1 << (attempt + 1));
    // Without a pause function the retry follows at once; the pause is handed stop_.
    if (configuration_.pause)
        configuration_.pause(pause, stop_);
    // Checked again, since a stop may have come during the pause.
    if (stop_.stopRequested())
        return false;
    return send(event, attempt + 1);
}

void TelemetryService::loadPending() {
    const QList<PendingEvent> loaded = pendingFile_.load();
    if (loaded.isEmpty())
        return;
    // Loaded events go first, keeping oldest-first order ahead of anything already pending.
    pending_ = loaded + pending_;
    flush();
}

} // namespace tovr
