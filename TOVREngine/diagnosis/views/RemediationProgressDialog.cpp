/*
 * Hosts one remediation sheet model in a sheet dialog and shows one of two faces: the ~/.zprofile
 * review face when the model offers one, otherwise the streaming face. present builds the dialog,
 * shows the sheet and then starts the model. The model reports its end through setOnFinish, which
 * closes the sheet and forwards the outcome to the host callback at most once. The streaming face
 * redraws on each change signal from the model, choosing from the model's current row which
 * indicators, buttons and ~/.zshrc prompt are visible.
 */
#include "diagnosis/views/RemediationProgressDialog.h"

#include "diagnosis/StreamingRemediationModel.h"
#include "diagnosis/ZprofileDiffSheetModel.h"
#include "diagnosis/views/RemediationSheetParts.h"
#include "diagnosis/views/ZprofileReviewFace.h"
#include "ui/views/AccessibleText.h"
#include "ui/views/ClickGuard.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/LiveLogView.h"
#include "ui/views/ScreenScaffold.h"
#include "ui/views/Typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovr {

namespace {

// The streaming face: header, live log, the ~/.zshrc prompt and the controls row.
class StreamingFace : public QWidget {
public:
    StreamingFace(StreamingRemediationModel* model, std::shared_ptr<URLOpening> opener,
                  std::shared_ptr<ClipboardWriting> clipboard, QWidget* parent)
        : QWidget(parent), model_(model) {
        setObjectName(QStringLiteral("remediation-progress"));
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(24, 24, 24, 24);
        stack->setSpacing(16);
        header_ = makeHeader(model->title(), model->subtitle(), opener, this);
        stack->addWidget(header_);

        auto* logBox = makeTextBox(QStringLiteral("remediation-log-box"), this);
        auto* logLayout = new QVBoxLayout(logBox);
        logLayout->setContentsMargins(8, 8, 8, 8);
        log_ = new LiveLogView(QStringLiteral("Output"), std::move(clipboard), logBox);
        log_->setObjectName(QStringLiteral("remediation-log"));
        log_->setFrameShape(QFrame::NoFrame);
        log_->viewport()->setAutoFillBackground(false);
        applyTextStyle(log_, TextStyle::caption);
        applyMonospace(log_);
        // The log reads the model's lines on demand through this accessor, not from a copy.
        log_->setSource(model, [model]() -> const QStringList& { return model->lines(); });
        log_->setRowIdentifier(&StreamingRemediationModel::lineIdentifier);
        // The run's lines come through linesAdded; the model's own notes with a change.
        connect(model, &StreamingRemediationModel::linesAdded, log_, &LiveLogView::linesAdded);
        connect(model, &StreamingRemediationModel::changed, log_, &LiveLogView::linesAdded);
        logLayout->addWidget(log_);
        stack->addWidget(logBox, 1);

        stack->addWidget(makePrompt(opener));
        outcome_ = makePlainLabel({}, TextStyle::body, this);
        outcome_->setObjectName(QStringLiteral("remediation-outcome"));
        stack->addWidget(outcome_);
        stack->addLayout(makeControls());

        // Every button is always connected, but render shows each one only in the rows where it
        // applies.
        connect(cancel_, &QPushButton::clicked, model, &StreamingRemediationModel::cancel);
        connect(apply_, &QPushButton::clicked, model, &StreamingRemediationModel::applyZshrcChange);
        connect(skip_, &QPushButton::clicked, model, &StreamingRemediationModel::skipZshrcChange);
        connect(success_, &QPushButton::clicked, model, &StreamingRemediationModel::finishSuccess);
        connect(close_, &QPushButton::clicked, model, &StreamingRemediationModel::finishFailure);
        connect(article_, &QPushButton::clicked, model, &StreamingRemediationModel::openArticle);
        connect(model, &StreamingRemediationModel::changed, this, [this] { render(); });
        render();
    }

private:
    // The ~/.zshrc change offered after an install, with its lines and backup.
    QWidget* makePrompt(const std::shared_ptr<URLOpening>& opener) {
        // render shows the prompt only while the model has a ~/.zshrc preview that has not been
        // applied yet.
        prompt_ = new QWidget(this);
        auto* promptStack = new QVBoxLayout(prompt_);
        promptStack->setContentsMargins(0, 0, 0, 0);
        promptStack->setSpacing(6);
        promptText_ = makeMarkdownLabel({}, opener, TextStyle::footnote, prompt_);
        promptText_->setObjectName(QStringLiteral("zshrc-prompt"));
        applySecondaryStyle(promptText_);
        promptStack->addWidget(promptText_);
        auto* linesBox = makeTextBox(QStringLiteral("zshrc-lines-box"), prompt_);
        promptLines_ = new QVBoxLayout(linesBox);
        promptLines_->setContentsMargins(8, 8, 8, 8);
        promptLines_->setSpacing(2);
        promptStack->addWidget(linesBox);
        promptBackup_ = makeMarkdownLabel({}, opener, TextStyle::caption, prompt_);
        promptBackup_->setObjectName(QStringLiteral("zshrc-backup"));
        applySecondaryStyle(promptBackup_);
        promptStack->addWidget(promptBackup_);
        promptError_ = makeErrorLabel(prompt_);
        promptError_->setObjectName(QStringLiteral("zshrc-error"));
        promptStack->addWidget(promptError_);

        return prompt_;
    }

    // Spinner and status while working, then the buttons of each ending.
    QHBoxLayout* makeControls() {
        // All controls share one row and are created up front. render decides which of them are
        // visible.
        auto* row = new QHBoxLayout;
        spinner_ = makeSpinner(this, QStringLiteral("Working…"));
        row->addWidget(spinner_);
        status_ = makePlainLabel({}, TextStyle::footnote, this);
        status_->setWordWrap(false);
        status_->setObjectName(QStringLiteral("remediation-status"));
        applySecondaryStyle(status_);
        row->addWidget(status_);
        apply_ = makeButton(model_->applyZshrcTitle(), ButtonRole::prominent,
                            QStringLiteral("remediation-apply-zshrc"), this);
        row->addWidget(apply_);
        article_ = makeButton(QStringLiteral("Open the article"), ButtonRole::link,
                              QStringLiteral("remediation-open-article"), this);
        row->addWidget(article_);
        row->addStretch(1);
        cancel_ = makeButton(QStringLiteral("Cancel"), ButtonRole::bordered,
                             QStringLiteral("remediation-cancel"), this);
        SheetDialog::markCancelButton(cancel_);
        row->addWidget(cancel_);
        skip_ = makeButton(QStringLiteral("Skip"), ButtonRole::bordered,
                           QStringLiteral("remediation-skip-zshrc"), this);
        row->addWidget(skip_);
        close_ = makeButton(QStringLiteral("Close"), ButtonRole::bordered,
                            QStringLiteral("remediation-close"), this);
        row->addWidget(close_);
        // Created without a title, because render sets its text from the model each time.
        success_ =
            makeButton({}, ButtonRole::prominent, QStringLiteral("remediation-continue"), this);
        row->addWidget(success_);
        return row;
    }

    using Row = StreamingRemediationModel::Row;

    void render() {
        const Row row = model_->row();
        // On the first render shownRow_ is empty, so the starting row gets neither the click guard
        // nor refocus. Only later row changes do.
        if (row != shownRow_) {
            if (shownRow_) {
                guardAgainstSecondClick(this);
                focusFirstControl(this);
            }
            shownRow_ = row;
        }
        // The texts that name zsh's start-up files follow what the window learns of them.
        showHeader(header_, model_->title(), model_->subtitle());
        apply_->setText(model_->applyZshrcTitle());
        // While canceling, the Cancel button stays visible but is disabled, and it is enabled only
        // while running.
        const bool working = row == Row::running || row == Row::canceling;
        const bool awaiting = row == Row::awaitingZshrc;
        spinner_->setVisible(working);
        status_->setVisible(working);
        status_->setText(model_->statusText());
        cancel_->setVisible(working);
        cancel_->setEnabled(row == Row::running);
        apply_->setVisible(awaiting);
        skip_->setVisible(awaiting);
        // Both choices stay visible but disabled while the ~/.zshrc change is being written.
        apply_->setEnabled(!model_->isApplyingZshrc());
        skip_->setEnabled(!model_->isApplyingZshrc());
        apply_->setDefault(awaiting);
        success_->setVisible(row == Row::succeeded);
        success_->setText(model_->successButtonTitle());
        success_->setDefault(row == Row::succeeded);
        article_->setVisible(row == Row::failed);
        close_->setVisible(row == Row::failed);
        // How the run ended, above its buttons; heard as the sheet's status, and with the
        // button the focus lands on.
        const QString outcome = model_->outcomeText();
        outcome_->setText(outcome);
        outcome_->setVisible(!working);
        window()->setAccessibleDescription(outcome);
        for (QPushButton* button : {apply_, success_, close_})
            button->setAccessibleDescription(outcome);
        // The outcome text describes the Close button when the run failed, and the continue button
        // otherwise.
        markAsDescriptionOf(outcome_, row == Row::failed ? close_ : success_);

        const auto& preview = model_->zshrcPreview();
        prompt_->setVisible(preview && !model_->zshrcApplied());
        // Rows and texts are rebuilt only when the added lines differ from those shown. For
        // example, a preview adding "a" and "b" gives the rows "+ a" and "+ b", both marked as
        // added.
        if (preview && preview->linesAdded != shownPromptLines_) {
            shownPromptLines_ = preview->linesAdded;
            QList<std::pair<QString, bool>> rows;
            for (const QString& line : preview->linesAdded)
                rows.append({QStringLiteral("+ ") + line, true});
            setRows(promptLines_, promptLines_->parentWidget(), rows);
            showMarkdown(promptText_, model_->zshrcPromptText());
            showMarkdown(promptBackup_, model_->zshrcBackupText());
        }
        // The error label is visible only while the model reports an error, and its text is
        // cleared otherwise.
        promptError_->setVisible(model_->zshrcError().has_value());
        promptError_->setText(model_->zshrcError().value_or(QString()));
    }

    StreamingRemediationModel* model_;
    QWidget* header_ = nullptr;
    LiveLogView* log_ = nullptr;
    // Empty until the first render, which tells render not to guard or refocus on the starting
    // row.
    std::optional<Row> shownRow_;
    QWidget* prompt_ = nullptr;
    QLabel* promptText_ = nullptr;
    QVBoxLayout* promptLines_ = nullptr;
    // The lines last drawn into the prompt, compared on each render to skip rebuilding when they
    // are unchanged.
    QStringList shownPromptLines_;
    QLabel* promptBackup_ = nullptr;
    QLabel* promptError_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* outcome_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* success_ = nullptr;
    QPushButton* article_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace

RemediationProgressDialog*
RemediationProgressDialog::present(QWidget* parent, const ScreenContext& context,
                                   std::unique_ptr<RemediationSheetModel> model,
                                   std::function<void(const RemediationOutcome&)> onFinish) {
    auto* dialog =
        new RemediationProgressDialog(parent, context, std::move(model), std::move(onFinish));
    // The sheet is presented before the model starts, so the model runs with its face already
    // built and on screen.
    dialog->SheetDialog::present();
    dialog->model_->start();
    return dialog;
}

RemediationProgressDialog::RemediationProgressDialog(
    QWidget* parent, const ScreenContext& context, std::unique_ptr<RemediationSheetModel> model,
    std::function<void(const RemediationOutcome&)> onFinish)
    : SheetDialog(parent), onFinish_(std::move(onFinish)), model_(model.release()) {
    model_->setParent(this);
    // Every ending the model reports passes through finishWith.
    model_->setOnFinish([this](const RemediationOutcome& outcome) { finishWith(outcome); });
    setObjectName(QStringLiteral("remediation-sheet"));
    setMinimumSize(560, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A model that provides a zprofile face gets the review face. Any other model gets the
    // streaming face.
    if (auto* zprofile = model_->zprofile()) {
        setWindowTitle(zprofile->windowTitle());
        // The window title follows the zprofile model's title as it changes.
        connect(zprofile, &ZprofileDiffSheetModel::changed, this,
                [this, zprofile] { setWindowTitle(zprofile->windowTitle()); });
        layout->addWidget(makeZprofileReviewFace(zprofile, context.urlOpener, this));
    } else {
        setWindowTitle(model_->streaming()->title());
        layout->addWidget(
            new StreamingFace(model_->streaming(), context.urlOpener, context.clipboard, this));
    }
}

void RemediationProgressDialog::cancelForQuit() {
    model_->cancel();
}

void RemediationProgressDialog::finishWith(const RemediationOutcome& outcome) {
    auto onFinish = std::move(onFinish_);
    // A moved-from std::function is left in an unspecified state, so it is cleared explicitly. A
    // second finishWith then finds nothing to call.
    onFinish_ = nullptr;
    // Closed first, so the host may present what comes next; deleted later, because this
    // runs inside the model's own call.
    closeSheet();
    if (onFinish)
        onFinish(outcome);
}

} // namespace tovr
