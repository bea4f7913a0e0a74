/*
 * Backs the sheet that previews and writes the JAVA_HOME line in zsh's .zprofile. loadPreview
 * reads the file on a worker and keeps either a preview or an error. apply writes that preview on
 * a worker and keeps either didApply_ or applyError_. state() derives the sheet's state from those
 * fields, and the texts name the file through shownFile(). The finish methods and cancel each
 * report one outcome through onFinish_, guarded by finished_, and didEmitTerminalEvent_ keeps the
 * usage event to at most one per sheet.
 */
#include "diagnosis/ZprofileDiffSheetModel.h"

#include "model/ProductConfig.h"

#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/LineSplitter.h"
#include "platform/StartupFile.h"
#include "services/ZprofileWriter.h"
#include "telemetry/UsageEvent.h"
#include "telemetry/UsageEventCatalogue.h"
#include "ui/BackgroundCall.h"
#include "ui/MarkdownLiteral.h"

#include <QSet>

namespace tovr {

ZprofileDiffSheetModel::ZprofileDiffSheetModel(
    Remediation remediation, std::shared_ptr<FileSystemOperating> fs, ToolLocationsSource locations,
    std::function<void(const RemediationOutcome&)> onFinish, QObject* parent,
    QPointer<ToolLocationsState> known)
    : QObject(parent), remediation_(std::move(remediation)), fs_(std::move(fs)),
      locations_(std::move(locations)), known_(std::move(known)), onFinish_(std::move(onFinish)) {
    // Relays location changes as this model's changed(), so texts that name the file are redrawn.
    if (known_)
        connect(known_, &ToolLocationsState::changed, this, &ZprofileDiffSheetModel::changed);
}

// A load or write still running is canceled when the sheet goes away.
ZprofileDiffSheetModel::~ZprofileDiffSheetModel() {
    if (loadTask_)
        loadTask_->cancel();
    if (applyTask_)
        applyTask_->cancel();
}

namespace {

StartupFile zprofileIn(const ToolLocations& locations, const FileSystemOperating& fs) {
    return StartupFile::of(fs, locations, QStringLiteral(".zprofile"));
}

} // namespace

QString ZprofileDiffSheetModel::shownFile() const {
    // Once read, the name is the path the preview came from.
    if (preview_)
        return shownFromHome(*fs_, preview_->path);
    // Never waits for the login shell: until it has answered, the usual name.
    return zprofileIn(knownLocations().value_or(ToolLocations{}), *fs_).shown;
}

std::optional<ToolLocations> ZprofileDiffSheetModel::knownLocations() const {
    // The window's live locations win; otherwise, only what the source has already read.
    if (known_)
        return known_->value();
    return locations_.ifRead();
}

void ZprofileDiffSheetModel::loadPreview() {
    // Allows only one load at a time; nothing loads once a preview exists or the sheet has
    // finished.
    if (preview_ || loadTask_ || finished_)
        return;
    struct Loaded {
        std::optional<FileAppendWriter::DiffPreview> preview;
        QString error;
    };
    // The worker captures copies of the file system, the locations and the marker, never this.
    loadTask_ = runInBackground(
        this,
        [fs = fs_, locations = locations_,
         marker = ProductConfig::current().shellMarker()](WorkerTask&) {
            const StartupFile file = zprofileIn(locations.get(), *fs);
            // With no path settled, untold is the error shown.
            if (!file.path)
                return Loaded{{}, file.untold};
            const QString& path = *file.path;
            try {
                return Loaded{
                    ZprofileWriter{FileAppendWriter(path, fs, marker)}.previewJavaHome(true), {}};
            } catch (const Error& error) {
                // An unreadable file is never taken for an empty one.
                return Loaded{{},
                              QStringLiteral("Couldn't read ") + shownFromHome(*fs, path) +
                                  QStringLiteral(": ") + error.description()};
            }
        },
        [this](Loaded loaded) {
            // Clearing the task lets loadPreview try again after a failed load.
            loadTask_.reset();
            if (loaded.preview) {
                preview_ = std::move(loaded.preview);
                // A successful load clears an error from an earlier attempt.
                loadError_.reset();
            } else {
                loadError_ = loaded.error;
            }
            Q_EMIT changed();
        });
}

ZprofileDiffSheetModel::State ZprofileDiffSheetModel::state() const {
    // The order sets priority: apply failure, then applied, then a preview (already set or to
    // review), then a load error, then loading.
    if (applyError_)
        return State::applyFailed;
    if (didApply_)
        return State::applied;
    if (preview_)
        return preview_->alreadySet ? State::alreadySet : State::review;
    if (loadError_)
        return State::loadFailed;
    return State::loading;
}

void ZprofileDiffSheetModel::setShowFullFile(bool full) {
    // Emits no signal when the value is unchanged.
    if (showFullFile_ == full)
        return;
    showFullFile_ = full;
    Q_EMIT changed();
}

QList<ZprofileDiffSheetModel::ListingRow> ZprofileDiffSheetModel::listing() const {
    if (!preview_)
        return {};
    // The full file is shown as a diff; otherwise only the added lines, each with "+ ".
    if (showFullFile_)
        return diffLines(*preview_);
    QList<ListingRow> rows;
    for (const QString& line : preview_->linesAdded)
        rows.append({QStringLiteral("+ ") + line, true});
    return rows;
}

QList<ZprofileDiffSheetModel::ListingRow>
ZprofileDiffSheetModel::diffLines(const FileAppendWriter::DiffPreview& preview) {
    // A proposed line counts as unchanged if the same text appears anywhere in the original,
    // whatever its position. For example, original "a,b" and proposed "a,b,export X" give "  a", "
    // b", "+ export X".
    const QStringList old = splitTextLines(preview.originalContents);
    const QSet<QString> known(old.begin(), old.end());
    QList<ListingRow> rows;
    for (const QString& line : splitTextLines(preview.proposedContents)) {
        if (known.contains(line))
            rows.append({QStringLiteral("  ") + line, false});
        else
            rows.append({QStringLiteral("+ ") + line, true});
    }
    return rows;
}

QString ZprofileDiffSheetModel::titleText() const {
    return QStringLiteral("Set `JAVA_HOME` in `") + markdownLiteral(shownFile()) + u'`';
}

QString ZprofileDiffSheetModel::windowTitle() const {
    return QStringLiteral("Set JAVA_HOME in ") + shownFile();
}

QString ZprofileDiffSheetModel::readingText() const {
    return QStringLiteral("Reading ") + shownFile() + QStringLiteral("…");
}

QString ZprofileDiffSheetModel::explainerText() const {
    // Once the file is read, the backup it will really get: none for a new file, and
    // another name when a ".bak" that is not ours is in the way.
    const QString backup = !preview_ ? shownFile() + QStringLiteral(".bak")
                           : preview_->wasCreated || preview_->backupPath.isEmpty()
                               ? QString()
                               : shownFromHome(*fs_, preview_->backupPath);
    QString text = QStringLiteral("Review the change before we write it.");
    // The backup sentence appears only when there is a backup to name.
    if (!backup.isEmpty())
        text += QStringLiteral(" Your current file is backed up to `") + markdownLiteral(backup) +
                QStringLiteral("`.");
    // The unanswered-shell note, when there is one, follows after a space.
    const QString note = unansweredShellNote(knownLocations(), QStringLiteral("/.zprofile"));
    return note.isEmpty() ? text : text + u' ' + note;
}

QString ZprofileDiffSheetModel::alreadySetText() const {
    return QStringLiteral("Your ") + markdownLiteral(shownFile()) +
           QStringLiteral(" already sets JAVA_HOME via `$(/usr/libexec/java_home)` — no changes "
                          "needed.");
}

QString ZprofileDiffSheetModel::createdText() const {
    return QStringLiteral("Creating `") + markdownLiteral(shownFile()) +
           QStringLiteral("` (didn't exist before).");
}

QString ZprofileDiffSheetModel::backupText() const {
    // Empty when nothing has been read yet or there is no backup path.
    if (!preview_ || preview_->backupPath.isEmpty())
        return {};
    return QStringLiteral("Backup: `") + markdownLiteral(preview_->backupPath) + u'`';
}

void ZprofileDiffSheetModel::apply() {
    // Writes only from the review state, only once, and never after the sheet has finished.
    if (finished_ || state() != State::review || applyTask_)
        return;
    applyTask_ = runInBackground(
        this,
        [writer = FileAppendWriter(preview_->path, fs_, ProductConfig::current().shellMarker()),
         preview = *preview_](WorkerTask&) -> std::optional<QString> {
            try {
                // Refuses a preview of a file that changed since it was read.
                writer.apply(preview);
                return std::nullopt;
            } catch (const Error& error) {
                return error.description();
            }
        },
        [this](std::optional<QString> error) {
            applyTask_.reset();
            // One of the two fields is set, so state() becomes applyFailed or applied.
            if (error)
                applyError_ = error;
            else
                didApply_ = true;
            // A failure is reported with code 1 and its message, a success with 0, and either only
            // if no terminal event was sent before.
            if (!didEmitTerminalEvent_) {
                didEmitTerminalEvent_ = true;
                if (error)
                    sendUsageEvent(javaRemediationFailedEvent(remediation_, 1, *error));
                else
                    trackRemediationCompleted(remediation_, 0);
            }
            Q_EMIT changed();
        });
    // Signals right away so the screen shows the write under way.
    Q_EMIT changed();
}

void ZprofileDiffSheetModel::finishApplied() {
    // Acts only in the applied state; finish ignores any repeat.
    if (state() == State::applied)
        finish(RemediationOutcome::success(QStringLiteral("JAVA_HOME set in ") +
                                           markdownLiteral(shownFile()) + u'.'));
}

void ZprofileDiffSheetModel::finishAlreadySet() {
    if (finished_ || state() != State::alreadySet)
        return;
    // Already set counts as a completed remediation with code 0, sent once.
    if (!didEmitTerminalEvent_) {
        didEmitTerminalEvent_ = true;
        trackRemediationCompleted(remediation_, 0);
    }
    finish(RemediationOutcome::success(QStringLiteral("JAVA_HOME already set in ") +
                                       markdownLiteral(shownFile()) + u'.'));
}

void ZprofileDiffSheetModel::finishApplyFailed() {
    // Reports the write's error text, escaped as a Markdown literal.
    if (state() == State::applyFailed)
        finish(RemediationOutcome::failure(markdownLiteral(*applyError_)));
}

void ZprofileDiffSheetModel::cancel() {
    // A write under way is not abandoned half-seen: its outcome is shown first.
    if (finished_ || applyTask_ || didApply_ || applyError_)
        return;
    // A load still running is canceled and dropped before the sheet finishes.
    if (loadTask_) {
        loadTask_->cancel();
        loadTask_.reset();
    }
    if (!didEmitTerminalEvent_) {
        didEmitTerminalEvent_ = true;
        // The canceled event carries the remediation's telemetry identifier.
        sendUsageEvent(
            {QStringLiteral("remediation_canceled"),
             {{QStringLiteral("remediation_id"), telemetryRemediationID(remediation_)}}});
    }
    finish(RemediationOutcome::canceled());
}

void ZprofileDiffSheetModel::finish(const RemediationOutcome& outcome) {
    if (finished_)
        return;
    // The flag is set before the signal and the callback, so a call that re-enters finish does
    // nothing.
    finished_ = true;
    Q_EMIT changed();
    if (onFinish_)
        onFinish_(outcome);
}

} // namespace tovr
