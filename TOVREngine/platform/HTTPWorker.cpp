/*
 * Runs HTTP transfers on the worker object's own thread. post() may be called from any thread: it
 * queues work under a lock and schedules drain(), which starts or stops each queued transfer in
 * order. start() checks the URL, sends the request, and records an Active entry keyed by the
 * transfer's address; the reply's signals then drive onHead(), onData() and onFinished(). stop()
 * only notes the first reason and aborts, and onFinished() turns that reason or the network error
 * into a URLError. complete() publishes the result under the transfer's mutex and wakes its
 * waiters; shutdown() completes whatever is still active.
 */
#include "platform/HTTPWorker.h"

#include "platform/DraftFiles.h"
#include "platform/LiveHTTPFetcher.h"

#include <QDir>
#include <QNetworkAccessManager>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tovr {

namespace detail {

namespace {

// A status answer (4xx, 5xx) is a response, not a transport failure.
bool isStatusError(QNetworkReply::NetworkError error) {
    // Relies on Qt numbering the content errors and the server errors as two unbroken ranges. A
    // reply whose head arrived with one of these still delivers its status and body.
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

bool isRedirect(int status) {
    // 304 (Not Modified) is a final answer with nothing to follow, so 302 counts as a redirect but
    // 304 does not.
    return status >= 300 && status < 400 && status != 304;
}

} // namespace

// The queued call runs drain() on the thread this object lives in. A drain may find the queue
// already emptied by an earlier one, which does no harm.
void HTTPWorker::post(std::shared_ptr<HTTPTransfer> transfer, StopReason stop) {
    {
        std::lock_guard guard(queueLock_);
        queue_.push_back({std::move(transfer), stop});
    }
    QMetaObject::invokeMethod(
        this, [this] { drain(); }, Qt::QueuedConnection);
}

// Queued work is handled first, so a start posted just before shutdown is made and then stopped.
// Keys are copied because abort() may finish a reply at once, and onFinished() then erases from
// active_ while the loop runs.
void HTTPWorker::shutdown() {
    drain();
    std::vector<HTTPTransfer*> keys;
    for (const auto& [key, active] : active_)
        keys.push_back(key);
    for (auto* key : keys)
        stop(key, StopReason::shutdown);
    // An abort normally finishes its reply at once; anything left is ended here.
    for (auto& [key, a] : active_) {
        if (a.file)
            a.file->remove();
        // These get no body and no file; their temporary file has already been deleted.
        complete(*a.transfer, URLError(URLError::Code::canceled));
    }
    active_.clear();
    delete nam_;
    nam_ = nullptr;
}

// Swapping under the lock lets the handlers run without holding it, and a post() made during the
// drain lands in the next batch.
void HTTPWorker::drain() {
    std::deque<std::pair<std::shared_ptr<HTTPTransfer>, StopReason>> work;
    {
        std::lock_guard guard(queueLock_);
        work.swap(queue_);
    }
    for (auto& [transfer, stopReason] : work) {
        if (stopReason == StopReason::none)
            start(std::move(transfer));
        else
            stop(transfer.get(), stopReason);
    }
}

// Every field is set before finished is published, and all waiters are woken, so a waiter that
// sees finished also sees the outcome.
void HTTPWorker::complete(HTTPTransfer& t, std::optional<URLError> error, QByteArray body,
                          QString filePath) {
    std::lock_guard guard(t.m);
    t.finished = true;
    t.error = std::move(error);
    t.body = std::move(body);
    t.filePath = std::move(filePath);
    t.cv.notify_all();
}

void HTTPWorker::start(std::shared_ptr<HTTPTransfer> transfer) {
    HTTPTransfer& t = *transfer;
    const QUrl& url = t.request.url;
    if (!url.isValid() || url.host().isEmpty()) {
        complete(t, URLError(URLError::Code::badURL));
        return;
    }
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        complete(t, URLError(URLError::Code::unsupportedURL));
        return;
    }
    // Created on first use and owned by this object. NoLessSafeRedirectPolicy follows redirects
    // except from https to http.
    if (!nam_) {
        nam_ = new QNetworkAccessManager(this);
        nam_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    Active a;
    a.transfer = transfer;
    // File mode downloads into a temporary file under the system temp folder, named with the
    // prefix, the owner tag and a random suffix. Auto-remove is off so the file outlives close()
    // and its path can be handed over.
    if (t.mode == Mode::file) {
        a.file = std::make_unique<QTemporaryFile>(QDir::tempPath() + u'/' +
                                                  QLatin1String(HTTPFetching::kDownloadPrefix) +
                                                  ownerTag() + QStringLiteral("-XXXXXX"));
        a.file->setAutoRemove(false);
        if (!a.file->open()) {
            complete(t, URLError(URLError::Code::cannotCreateFile,
                                 URLError::describe(URLError::Code::cannotCreateFile) + u' ' +
                                     a.file->errorString()));
            return;
        }
        // Linux opens an unnamed file until the name is asked for; name it now so the
        // file behaves as on macOS while it fills.
        a.file->fileName();
    }
    QNetworkRequest request(url);
    for (const auto& [name, value] : t.request.headers)
        request.setRawHeader(name, value);
    // Only a GET without a body uses get(); any other method, or a GET with a body, goes through
    // sendCustomRequest with that verb.
    a.reply = t.request.method == "GET" && t.request.body.isEmpty()
                  ? nam_->get(request)
                  : nam_->sendCustomRequest(request, t.request.method, t.request.body);
    // The shared_ptr held in Active keeps the transfer alive while its entry exists. The lambdas
    // therefore capture only the address and look it up each time, and once the entry is gone they
    // do nothing.
    HTTPTransfer* key = &t;
    QNetworkReply* reply = a.reply;
    const double timeout = t.request.timeoutSeconds;
    // A timeout that is NaN, infinite, zero or negative arms no timer. For example, 30 seconds
    // gives 30000 ms, and 1e10 seconds is clamped to INT_MAX ms. onData() restarts the timer, so
    // it measures silence rather than total time.
    if (std::isfinite(timeout) && timeout > 0) {
        a.idle = new QTimer(reply);
        a.idle->setSingleShot(true);
        a.idle->setInterval(static_cast<int>(std::min(timeout * 1000.0, double(INT_MAX))));
        connect(a.idle, &QTimer::timeout, this, [this, key] { stop(key, StopReason::timedOut); });
        a.idle->start();
    }
    // The entry is inserted before the signals are connected, so the first handler to run finds
    // it.
    active_.emplace(key, std::move(a));
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, key] { onHead(key, false); });
    connect(reply, &QNetworkReply::readyRead, this, [this, key] { onData(key); });
    connect(reply, &QNetworkReply::finished, this, [this, key] { onFinished(key); });
}

// A key that has finished or never started is ignored. Only the first reason counts, so a timeout
// followed by a cancel still reports timedOut.
void HTTPWorker::stop(HTTPTransfer* key, StopReason reason) {
    auto it = active_.find(key);
    if (it == active_.end())
        return;
    if (it->second.stopReason == StopReason::none)
        it->second.stopReason = reason;
    it->second.reply->abort(); // finishes the reply; onFinished completes the transfer
}

// When final is false, a 3xx head is skipped because the manager follows it. When final is true,
// from onFinished(), such a head is kept, for example a redirect the policy refused. headSeen
// makes the head publish only once.
void HTTPWorker::onHead(HTTPTransfer* key, bool final) {
    auto it = active_.find(key);
    if (it == active_.end() || it->second.headSeen)
        return;
    Active& a = it->second;
    const QVariant status = a.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || (!final && isRedirect(status.toInt())))
        return; // no head yet, or one that a redirect replaces
    a.headSeen = true;
    HTTPTransfer& t = *a.transfer;
    std::lock_guard guard(t.m);
    t.headReceived = true;
    t.headTime = Clock::now();
    t.response.statusCode = status.toInt();
    t.response.headers = a.reply->rawHeaderPairs();
    t.response.url = a.reply->url();
    const QVariant length = a.reply->header(QNetworkRequest::ContentLengthHeader);
    // expected stays unset when the server sends no Content-Length.
    if (length.isValid())
        t.expected = length.toLongLong();
    t.cv.notify_all();
}

void HTTPWorker::onData(HTTPTransfer* key) {
    // The head is published before any bytes are counted, in case data is handled before
    // metaDataChanged.
    onHead(key, false);
    auto it = active_.find(key);
    if (it == active_.end())
        return;
    Active& a = it->second;
    HTTPTransfer& t = *a.transfer;
    // Any readyRead counts as activity, even one that yields no bytes.
    if (a.idle)
        a.idle->start();
    const QByteArray chunk = a.reply->readAll();
    if (chunk.isEmpty())
        return;
    qint64 taken = chunk.size();
    // In count mode the bytes are dropped and only counted up to limit. For example, with limit
    // 100, counted 90 and a 30-byte chunk, taken is 10, counted becomes 100, and the transfer
    // stops as enough.
    switch (t.mode) {
    case Mode::body:
        a.body += chunk;
        break;
    case Mode::file:
        if (a.file->write(chunk) != chunk.size()) {
            stop(key, StopReason::writeFailed);
            return;
        }
        break;
    case Mode::count:
        taken = std::clamp<qint64>(t.limit - a.counted, 0, chunk.size());
        a.counted += taken;
        break;
    }
    const bool enough = t.mode == Mode::count && a.counted >= t.limit;
    {
        std::lock_guard guard(t.m);
        // progressSeq changes on every chunk, so a waiter can tell new progress even when received
        // is unchanged.
        t.received += taken;
        ++t.progressSeq;
        t.cv.notify_all();
    }
    // This call comes after t.m is released, because stop() can finish the reply and reach
    // complete(), which takes t.m.
    if (enough)
        stop(key, StopReason::enough);
}

void HTTPWorker::onFinished(HTTPTransfer* key) {
    auto it = active_.find(key);
    if (it == active_.end())
        return;
    // Only a transfer that was not stopped has its remaining data read. onData() can stop it, so
    // the entry is looked up again before use.
    if (it->second.stopReason == StopReason::none) {
        onData(key);
        it = active_.find(key);
        if (it == active_.end())
            return;
    }
    onHead(key, true);
    // The entry is moved out and erased first, so any late signal finds nothing. The reply is
    // released with deleteLater() because this code runs inside one of its signals.
    Active a = std::move(it->second);
    active_.erase(it);
    if (a.idle)
        a.idle->stop();
    a.reply->disconnect(this);
    a.reply->deleteLater();

    std::optional<URLError> error;
    // enough ends the transfer by abort but reports no error. With no stop reason, an HTTP error
    // status after a head is not an error either: a 404 completes normally, with statusCode 404.
    switch (a.stopReason) {
    case StopReason::canceled:
        error = URLError(URLError::Code::canceled);
        break;
    case StopReason::timedOut:
        error = URLError(URLError::Code::timedOut);
        break;
    case StopReason::writeFailed:
        error = URLError(URLError::Code::cannotWriteToFile,
                         URLError::describe(URLError::Code::cannotWriteToFile) + u' ' +
                             a.file->errorString());
        break;
    case StopReason::shutdown:
        error = URLError(URLError::Code::canceled,
                         QStringLiteral("The transfer was stopped because the application "
                                        "is closing."));
        break;
    case StopReason::enough:
        break;
    case StopReason::none:
        if (const auto e = a.reply->error();
            e != QNetworkReply::NoError && !(a.headSeen && isStatusError(e))) {
            const auto code = urlErrorCodeFor(e);
            error = URLError(code, code == URLError::Code::unknown ? a.reply->errorString()
                                                                   : URLError::describe(code));
        }
        break;
    }
    QString path;
    // A flush failure counts only when nothing failed earlier. After any error the file is
    // deleted; otherwise its path is handed over. The path stays empty in body and count modes.
    if (a.file) {
        const bool flushed = a.file->flush();
        a.file->close();
        if (!error && !flushed)
            error = URLError(URLError::Code::cannotWriteToFile);
        if (error)
            a.file->remove();
        else
            path = a.file->fileName();
    }
    complete(*a.transfer, std::move(error), std::move(a.body), std::move(path));
}

} // namespace detail

} // namespace tovr
