/*
 * Drives one streaming fix run and the screen shown over it. start builds the run from the fix's
 * jobs. The run's items append output lines or set a ~/.zshrc offer, and its end records an exit
 * code or a cancel. row derives the screen's state from those fields, and each text and action
 * checks row first. An outcome reaches onFinish_ at most once, guarded by finished_, and the
 * terminal usage event is also sent at most once.
 */
#include "diagnosis/StreamingRemediationModel.h"

#include "model/ProductConfig.h"
#include "model/RemediationWording.h"
#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/Overloaded.h"
#include "platform/ReleaseOnWorker.h"
#include "platform/WorkerTask.h"
#include "telemetry/UsageEvent.h"
#include "telemetry/UsageEventCatalogue.h"
#include "ui/BackgroundCall.h"
#include "ui/MarkdownLiteral.h"

#include <QPointer>

namespace tovr {

StreamingRemediationModel::StreamingRemediationModel(
    Remediation remediation, std::shared_ptr<FileSystemOperating> fs,
    std::shared_ptr<RemediationWorkers> workers, std::shared_ptr<URLOpening> urlOpener,
    std::function<void(const RemediationOutcome&)> onFinish, QObject* parent)
    : QObject(parent), remediation_(std::move(remediation)), fs_(std::move(fs)),
      workers_(std::move(workers)), urlOpener_(std::move(urlOpener)),
      onFinish_(std::move(onFinish)) {}

// A null workers pointer is replaced by the live workers over services, and the file system is
// taken from services.
StreamingRemediationModel::StreamingRemediationModel(
    Remediation remediation, const AppServices& services,
    std::shared_ptr<RemediationWorkers> workers, std::shared_ptr<URLOpening> urlOpener,
    std::function<void(const RemediationOutcome&)> onFinish, QObject* parent)
    : StreamingRemediationModel(std::move(remediation), services.fs,
                                workers ? std::move(workers) : liveRemediationWorkers(services),
                                std::move(urlOpener), std::move(onFinish), parent) {}

// The run is destroyed first, because its handlers capture this model. The lines are handed to
// releaseOnWorker rather than freed here.
StreamingRemediationModel::~StreamingRemediationModel() {
    run_.reset();
    if (applyTask_)
        applyTask_->cancel();
    releaseOnWorker(std::move(lines_));
}

void StreamingRemediationModel::start() {
    // Any later call returns at once, so the run is built only once.
    if (std::exchange(started_, true))
        return;
    using Run = StreamingRemediationRun::Run;
    Run::Handlers handlers;
    handlers.items = [this](std::vector<Item>& items) { take(items); };
    handlers.delivered = [this] {
        if (std::exchange(linesToAnnounce_, false))
            Q_EMIT linesAdded();
    };
    // The end comes even after a cancel: it is what ends a canceled screen.
    handlers.ended = [this](const Run::End& end) { runEnded(end); };
    run_ = std::make_unique<Run>(StreamingRemediationRun::jobs(remediation_, fs_, workers_),
                                 Run::OnFailure::stop, std::move(handlers));
    // A cancel that came first still ends the screen the one way: through the run's end.
    if (canceledByUser_)
        run_->cancel();
    run_->start();
}

StreamingRemediationModel::Row StreamingRemediationModel::row() const {
    // A cancel outranks everything, even an exit code that is already set.
    if (canceledByUser_)
        return Row::canceling;
    // Nothing is offered before the run has returned: a first phase's 0 is not the end.
    if (!runEnded_ || !exitCode_)
        return Row::running;
    if (*exitCode_ != 0)
        return Row::failed;
    // A zero exit with a ~/.zshrc offer still pending waits for apply or skip. Skipping clears the
    // preview, which turns the row to succeeded.
    if (zshrcPreview_ && !zshrcApplied_)
        return Row::awaitingZshrc;
    return Row::succeeded;
}

QString StreamingRemediationModel::statusText() const {
    switch (row()) {
    case Row::running:
        return QStringLiteral("Running…");
    case Row::canceling:
        return QStringLiteral("Canceling…");
    default:
        return {};
    }
}

QString StreamingRemediationModel::outcomeText() const {
    switch (row()) {
    case Row::running:
    case Row::canceling:
        return {};
    case Row::failed:
        // exitCode_ is set here, because row returns failed only when it holds a code.
        return RemediationWording::failureSentence(*exitCode_);
    case Row::awaitingZshrc:
    case Row::succeeded:
        break;
    }
    return successMessage();
}

QString StreamingRemediationModel::successButtonTitle() const {
    if (remediation_.row().verifies == RemediationKind::Verifies::nothing)
        return QStringLiteral("Continue");
    return QStringLiteral("Continue to verify");
}

QString StreamingRemediationModel::failureMessage() const {
    // With no exit code, the message is worded as for code 1, the same code runEnded uses.
    return RemediationWording::failureMessage(exitCode_.value_or(1));
}

QString StreamingRemediationModel::zshrcPromptText() const {
    if (!zshrcPreview_)
        return {};
    // The path is passed through markdownLiteral because it sits inside a code span of Markdown
    // text.
    return QStringLiteral("One more thing: we need to append to `") +
           markdownLiteral(zshrcPreview_->path) +
           QStringLiteral("` so JAVA_HOME gets set in fresh shells.");
}

QString StreamingRemediationModel::zshrcBackupText() const {
    if (!zshrcPreview_ || zshrcPreview_->backupPath.isEmpty())
        return {};
    return QStringLiteral("Backup: `") + markdownLiteral(zshrcPreview_->backupPath) + u'`';
}

void StreamingRemediationModel::cancel() {
    // A cancel after the end or after finishing, or a repeated cancel, does nothing.
    if (finished_ || runEnded_ || canceledByUser_)
        return;
    canceledByUser_ = true;
    // Before start there is no run to cancel. start then cancels the run it builds, so the end
    // still arrives through runEnded.
    if (run_)
        run_->cancel();
    Q_EMIT changed();
}

void StreamingRemediationModel::applyZshrcChange() {
    // Ignored while an apply is in flight, so a second press does not start a second write.
    if (finished_ || row() != Row::awaitingZshrc || applyTask_)
        return;
    struct Result {
        std::optional<QString> error;
        ZshrcPreparation fresh;
    };
    // The worker gets a copy, because zshrcPreview_ can change on the GUI thread before the result
    // returns.
    const FileAppendWriter::DiffPreview preview = *zshrcPreview_;
    applyTask_ = runInBackground(
        this,
        [preview, fs = fs_, workers = workers_, source = zshrcSource_](WorkerTask&) {
            Result result;
            try {
                FileAppendWriter(preview.path, fs, ProductConfig::current().shellMarker())
                    .apply(preview);
            } catch (const Error& error) {
                result.error = error.description();
                // The file may have changed since it was shown; what is offered next must
                // be made from what is there now.
                result.fresh = prepareZshrc(*workers, fs, source);
            }
            return result;
        },
        [this, preview](Result result) {
            // Clearing the task first lets apply or skip act again once the result is in.
            applyTask_.reset();
            if (!result.error) {
                // Marking the change applied turns the row to succeeded.
                zshrcApplied_ = true;
                lines_ << QStringLiteral("Updated ") + preview.path + u'.' +
                              (preview.backupPath.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" Backup at ") + preview.backupPath + u'.');
            } else {
                zshrcError_ = result.error;
                // A file that cannot be read now keeps the change on screen with its error,
                // so the user retries or skips it: a write that failed is never a success.
                zshrcPreview_ =
                    result.fresh.preview
                        ? result.fresh.preview
                        : (result.fresh.readError ? std::optional(preview) : std::nullopt);
                if (!zshrcPreview_)
                    lines_ << *result.error;
                if (result.fresh.readError)
                    lines_ << *result.fresh.readError;
            }
            Q_EMIT changed();
        });
    // This first notification lets the view see the apply in progress.
    Q_EMIT changed();
}

void StreamingRemediationModel::skipZshrcChange() {
    if (finished_ || row() != Row::awaitingZshrc || applyTask_)
        return;
    // The shown path is read before the preview it comes from is reset.
    const QString shown = shownFromHome(*fs_, zshrcPreview_->path);
    zshrcPreview_.reset();
    lines_ << QStringLiteral("Skipped ") + shown +
                  QStringLiteral(" edit. JAVA_HOME may stay unset in fresh shells until you add "
                                 "the line manually.");
    Q_EMIT changed();
}

void StreamingRemediationModel::followLocations(QPointer<ToolLocationsState> known) {
    known_ = std::move(known);
    // With a null pointer, namingFiles falls back to the tool locations the workers have read.
    if (known_)
        connect(known_, &ToolLocationsState::changed, this, &StreamingRemediationModel::changed);
}

QString StreamingRemediationModel::namingFiles(const QString& text) const {
    // Without a file system or workers, the text comes back unchanged.
    if (!fs_ || !workers_)
        return text;
    if (known_)
        return namingStartupFiles(*fs_, known_->value(), text);
    return namingStartupFiles(*fs_, workers_->toolLocations().ifRead(), text);
}

void StreamingRemediationModel::finishSuccess() {
    // Each finisher acts only in its matching row, so a press on a stale button does nothing.
    if (row() == Row::succeeded)
        finish(RemediationOutcome::success(successMessage()));
}

void StreamingRemediationModel::finishFailure() {
    if (row() == Row::failed)
        finish(RemediationOutcome::failure(failureMessage()));
}

void StreamingRemediationModel::openArticle() {
    if (urlOpener_)
        urlOpener_->open(ProductConfig::current().urls.installMethods);
}

void StreamingRemediationModel::take(std::vector<Item>& items) {
    bool changes = false;
    for (Item& item : items) {
        // Once the model is finished or canceled, the rest of the batch is dropped.
        if (finished_ || canceledByUser_)
            break;
        std::visit(Overloaded{
                       [&](Item::Line& line) {
                           lines_ << std::move(line.text);
                           // Lines only set a flag, and the delivered handler sends linesAdded
                           // once per batch. Offers emit changed after the loop instead.
                           linesToAnnounce_ = true;
                       },
                       [&](Item::ZshrcOffer& offer) {
                           zshrcPreview_ = std::move(offer.preview);
                           zshrcSource_ = offer.source;
                           changes = true;
                       },
                   },
                   item.value);
    }
    if (changes)
        Q_EMIT changed();
}

void StreamingRemediationModel::runEnded(const StreamingRemediationRun::Run::End& end) {
    if (runEnded_)
        return;
    // Setting this first makes any second end do nothing.
    runEnded_ = true;
    // A runner that gave up (a refused password) ends the screen as the user's cancel does.
    if (end.kind == JobEnd::Kind::canceled)
        canceledByUser_ = true;
    else
        exitCode_ = end.exitCode;
    // The event is sent before a missing code is defaulted to 1, so it reports "process ended
    // without exit code".
    emitTerminalEventIfNeeded();
    if (canceledByUser_) {
        Q_EMIT changed();
        // A canceled end reports its outcome right away. A finished run waits for the user's Close
        // or Continue.
        finish(RemediationOutcome::canceled());
        return;
    }
    // A run that ended without a code failed, as its usage event says; Close reports it.
    if (!exitCode_)
        exitCode_ = 1;
    Q_EMIT changed();
}

void StreamingRemediationModel::finish(const RemediationOutcome& outcome) {
    // finished_ turns every later outcome, from any path, into a no-op.
    if (finished_)
        return;
    finished_ = true;
    if (onFinish_)
        onFinish_(outcome);
}

void StreamingRemediationModel::emitTerminalEventIfNeeded() {
    if (didEmitTerminalEvent_)
        return;
    didEmitTerminalEvent_ = true;
    if (canceledByUser_) {
        sendUsageEvent(
            {QStringLiteral("remediation_canceled"),
             {{QStringLiteral("remediation_id"), telemetryRemediationID(remediation_)}}});
    } else if (!exitCode_) {
        sendUsageEvent(javaRemediationFailedEvent(
            remediation_, 1, QStringLiteral("process ended without exit code")));
    } else if (*exitCode_ == 0) {
        trackRemediationCompleted(remediation_, 0);
    } else {
        sendUsageEvent(javaRemediationFailedEvent(
            remediation_, *exitCode_, QStringLiteral("exit code ") + QString::number(*exitCode_)));
    }
}

std::optional<JDKInfo> StreamingRemediationModel::jdkToRegister(const QList<JDKInfo>& jdks,
                                                                qint64 major, bool orFirst) {
    const QString number = QString::number(major);
    // For major 17, the versions "17" and "17.0.2" match, as does a path containing "temurin-17",
    // but "170" does not. With no match, the first JDK is returned only when orFirst is set.
    for (const JDKInfo& jdk : jdks) {
        if (jdk.version == number || jdk.version.startsWith(number + u'.') ||
            jdk.path.contains(QStringLiteral("temurin-") + number))
            return jdk;
    }
    if (jdks.isEmpty() || !orFirst)
        return std::nullopt;
    return jdks.first();
}

QString StreamingRemediationModel::lineIdentifier(const QString& line) {
    // Only the brew reinstall retry line gets an identifier; every other line gets an empty
    // string.
    return line.contains(QStringLiteral("Retrying with `brew reinstall"))
               ? QStringLiteral("remediation-retry-line")
               : QString();
}

} // namespace tovr
