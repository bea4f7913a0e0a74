/*
 * Shows the review of the JAVA_HOME change to the profile file. It has a header, a spinner while
 * the file is read, then a load error, an "already set" note or the diff listing with a
 * changes/full-file picker and a backup note, and finally a row of buttons. The widget only
 * mirrors ZprofileDiffSheetModel: buttons call model slots, the model's changed signal triggers
 * render(), and render() decides what is visible from state(), preview(), loadError() and
 * isApplying(). The shown* fields remember what is on screen, so repeated renders skip work that
 * would rebuild rows or lose a selection. makeZprofileReviewFace is the only way to create the
 * face.
 */
#include "diagnosis/views/ZprofileReviewFace.h"

#include "diagnosis/ZprofileDiffSheetModel.h"
#include "diagnosis/views/RemediationSheetParts.h"
#include "ui/views/ClickGuard.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/ScreenScaffold.h"
#include "ui/views/SheetDialog.h"
#include "ui/views/Typography.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tovr {

namespace {

// The review face: the JAVA_HOME block as a short diff, written only on Apply.
class ZprofileFace : public QWidget {
public:
    ZprofileFace(ZprofileDiffSheetModel* model, std::shared_ptr<URLOpening> opener, QWidget* parent)
        : QWidget(parent), model_(model) {
        setObjectName(QStringLiteral("zprofile-review"));
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(24, 24, 24, 24);
        stack->setSpacing(16);
        // The first texts are remembered so renamed() redraws the header only when the model's
        // texts differ from these.
        shownTitle_ = model->titleText();
        shownExplainer_ = model->explainerText();
        header_ = makeHeader(shownTitle_, shownExplainer_, opener, this);
        stack->addWidget(header_);

        spinner_ = makeSpinner(this, model->readingText());
        stack->addWidget(spinner_, 0, Qt::AlignHCenter);
        loadError_ = makeErrorLabel(this);
        loadError_->setObjectName(QStringLiteral("zprofile-load-error"));
        stack->addWidget(loadError_);
        alreadySet_ = makeMarkdownLabel(model->alreadySetText(), opener, TextStyle::body, this);
        alreadySet_->setObjectName(QStringLiteral("zprofile-already-set"));
        stack->addWidget(alreadySet_);

        // Both builders must run before the connects below, because those use the buttons the
        // builders store in members.
        stack->addWidget(makeDiff(opener));
        stack->addStretch(1);
        addFooter(stack);

        // The choice follows the marked button, however it was marked.
        connect(fullFile_, &QPushButton::toggled, model,
                [model](bool full) { model->setShowFullFile(full); });
        connect(cancel_, &QPushButton::clicked, model, &ZprofileDiffSheetModel::cancel);
        // Close is shown only in State::applyFailed (see render), and it ends the sheet through
        // finishApplyFailed.
        connect(close_, &QPushButton::clicked, model, &ZprofileDiffSheetModel::finishApplyFailed);
        connect(apply_, &QPushButton::clicked, model, &ZprofileDiffSheetModel::apply);
        // One button serves two states. The model's state at click time decides which finish is
        // called: alreadySet goes to finishAlreadySet, anything else to finishApplied.
        connect(continue_, &QPushButton::clicked, model, [model] {
            if (model->state() == ZprofileDiffSheetModel::State::alreadySet)
                model->finishAlreadySet();
            else
                model->finishApplied();
        });
        // Every model change redraws the whole face, so render() must be repeatable without side
        // effects beyond what it checks for.
        connect(model, &ZprofileDiffSheetModel::changed, this, [this] { render(); });
        // Renders once up front so the first frame matches the model before any signal arrives.
        render();
    }

private:
    // The change as a short diff or the full file, and where the backup goes.
    QWidget* makeDiff(const std::shared_ptr<URLOpening>& opener) {
        diff_ = new QWidget(this);
        auto* diffStack = new QVBoxLayout(diff_);
        diffStack->setContentsMargins(0, 0, 0, 0);
        diffStack->setSpacing(12);
        created_ = makeMarkdownLabel(model_->createdText(), opener, TextStyle::footnote, diff_);
        applySecondaryStyle(created_);
        diffStack->addWidget(created_);
        auto* picker = new QHBoxLayout;
        picker->setSpacing(0);
        changesOnly_ = makeButton(QStringLiteral("Show only changes"), ButtonRole::bordered,
                                  QStringLiteral("zprofile-show-changes"), diff_);
        fullFile_ = makeButton(QStringLiteral("Show full file"), ButtonRole::bordered,
                               QStringLiteral("zprofile-show-full"), diff_);
        // QButtonGroup is exclusive by default, so checking one button unchecks the other. Only
        // fullFile_ is wired to the model, because its toggled state alone carries the choice.
        auto* group = new QButtonGroup(diff_);
        for (auto* option : {changesOnly_, fullFile_}) {
            option->setCheckable(true);
            option->setMaximumWidth(160);
            group->addButton(option);
            picker->addWidget(option);
        }
        picker->addStretch(1);
        diffStack->addLayout(picker);
        diffStack->addWidget(makeListing());
        // Starts empty; render() fills it each time the diff is visible.
        backup_ = makeMarkdownLabel({}, opener, TextStyle::caption, diff_);
        backup_->setObjectName(QStringLiteral("zprofile-backup"));
        applySecondaryStyle(backup_);
        diffStack->addWidget(backup_);
        return diff_;
    }

    QWidget* makeListing() {
        auto* listing = makeTextBox(QStringLiteral("zprofile-listing-box"), diff_);
        auto* listingLayout = new QVBoxLayout(listing);
        listingLayout->setContentsMargins(1, 1, 1, 1);
        auto* scroll = new QScrollArea(listing);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus); // read, not a stop on the way to the buttons
        scroll->setWidgetResizable(true);
        // The viewport paints the Base colour while the rows widget stays transparent, so the
        // whole box shows one text background.
        scroll->viewport()->setBackgroundRole(QPalette::Base);
        scroll->viewport()->setAutoFillBackground(true);
        auto* rows = new QWidget(scroll);
        rows->setObjectName(QStringLiteral("zprofile-listing"));
        rows->setAutoFillBackground(false);
        listingRows_ = new QVBoxLayout(rows);
        listingRows_->setContentsMargins(8, 8, 8, 8);
        listingRows_->setSpacing(2);
        // Top alignment keeps a short listing at the top instead of spreading its rows over the
        // box.
        listingRows_->setAlignment(Qt::AlignTop);
        scroll->setWidget(rows);
        listingLayout->addWidget(scroll);
        // The box stays between 120 and 240 pixels tall; longer listings scroll inside it.
        listing->setMinimumHeight(120);
        listing->setMaximumHeight(240);
        return listing;
    }

    void addFooter(QVBoxLayout* stack) {
        applyError_ = makeErrorLabel(this);
        applyError_->setObjectName(QStringLiteral("zprofile-apply-error"));
        stack->addWidget(applyError_);
        auto* footer = new QHBoxLayout;
        cancel_ = makeButton(QStringLiteral("Cancel"), ButtonRole::bordered,
                             QStringLiteral("zprofile-cancel"), this);
        SheetDialog::markCancelButton(cancel_);
        footer->addWidget(cancel_);
        footer->addStretch(1);
        close_ = makeButton(QStringLiteral("Close"), ButtonRole::bordered,
                            QStringLiteral("zprofile-close"), this);
        footer->addWidget(close_);
        apply_ = makeButton(QStringLiteral("Apply"), ButtonRole::prominent,
                            QStringLiteral("zprofile-apply"), this);
        footer->addWidget(apply_);
        continue_ = makeButton(QStringLiteral("Continue to verify"), ButtonRole::prominent,
                               QStringLiteral("zprofile-continue"), this);
        // Apply shows only in review and Continue only in applied or alreadySet, so at most one
        // prominent button is visible at a time.
        footer->addWidget(continue_);
        stack->addLayout(footer);
    }

    using State = ZprofileDiffSheetModel::State;

    void render() {
        const State state = model_->state();
        if (state != shownState_) {
            // shownState_ is empty on the first render, so the click guard and focus move happen
            // on real state changes, not when the face opens.
            if (shownState_) {
                guardAgainstSecondClick(this);
                focusFirstControl(this);
            }
            shownState_ = state;
        }
        // Header texts are brought up to date before the body is drawn, so both describe the same
        // file.
        renamed();
        const auto& preview = model_->preview();
        // The diff is shown only once a preview exists and it says the block still needs writing.
        const bool hasDiff = preview && !preview->alreadySet;
        // With no preview, exactly one of the spinner and the load error is visible, depending on
        // whether loadError() has a value.
        spinner_->setVisible(!preview && !model_->loadError());
        loadError_->setVisible(!preview && model_->loadError());
        loadError_->setText(model_->loadError().value_or(QString()));
        // Once a preview exists, exactly one of this note and the diff is visible, split by
        // preview->alreadySet.
        alreadySet_->setVisible(preview && preview->alreadySet);
        diff_->setVisible(hasDiff);
        if (hasDiff) {
            created_->setVisible(preview->wasCreated);
            // Blocking fullFile_ stops the setChecked below from emitting toggled. Otherwise it
            // would call setShowFullFile back into the model and trigger another changed signal.
            // changesOnly_ has no connection, so it needs no blocker.
            const QSignalBlocker quiet(fullFile_);
            changesOnly_->setChecked(!model_->showFullFile());
            fullFile_->setChecked(model_->showFullFile());
            QList<std::pair<QString, bool>> rows;
            for (const auto& row : model_->listing())
                rows.append({row.text, row.added});
            // Rows are rebuilt only when their content changed, because setRows deletes and
            // recreates every label. For example, toggling "Show full file" changes the rows and
            // rebuilds them, while a change in isApplying() leaves them equal and skips the
            // rebuild.
            if (rows != shownRows_) {
                setRows(listingRows_, listingRows_->parentWidget(), rows);
                shownRows_ = rows;
            }
            showMarkdown(backup_, model_->backupText());
        }

        // While applying, Cancel and Apply stay visible but disabled, so the write cannot be
        // interrupted or started twice.
        const bool busy = model_->isApplying();
        applyError_->setVisible(state == State::applyFailed);
        applyError_->setText(model_->applyError().value_or(QString()));
        close_->setVisible(state == State::applyFailed);
        // Cancel is offered only before anything is written, or when nothing needs writing. In
        // applied and applyFailed, Continue or Close ends the sheet instead.
        cancel_->setVisible(state == State::loading || state == State::loadFailed ||
                            state == State::review || state == State::alreadySet);
        cancel_->setEnabled(!busy);
        apply_->setVisible(state == State::review);
        apply_->setEnabled(!busy);
        // The default flag follows the prominent button's visibility, so Return activates
        // whichever one is showing.
        apply_->setDefault(state == State::review);
        continue_->setVisible(state == State::applied || state == State::alreadySet);
        continue_->setDefault(state == State::applied || state == State::alreadySet);
    }

    // The texts that name the file, once the model knows where it is.
    void renamed() {
        // Skips the redraw when neither text changed, so selections in the header survive repeated
        // renders.
        if (model_->titleText() == shownTitle_ && model_->explainerText() == shownExplainer_)
            return;
        shownTitle_ = model_->titleText();
        shownExplainer_ = model_->explainerText();
        showHeader(header_, shownTitle_, shownExplainer_);
        // These texts also name the file, so they are redrawn together with the header.
        showMarkdown(alreadySet_, model_->alreadySetText());
        showMarkdown(created_, model_->createdText());
    }

    ZprofileDiffSheetModel* model_;
    QWidget* header_ = nullptr;
    QString shownTitle_;
    QString shownExplainer_;
    std::optional<State> shownState_;
    QProgressBar* spinner_ = nullptr;
    QLabel* loadError_ = nullptr;
    QLabel* alreadySet_ = nullptr;
    QWidget* diff_ = nullptr;
    QLabel* created_ = nullptr;
    QPushButton* changesOnly_ = nullptr;
    QPushButton* fullFile_ = nullptr;
    QVBoxLayout* listingRows_ = nullptr;
    QList<std::pair<QString, bool>> shownRows_;
    QLabel* backup_ = nullptr;
    QLabel* applyError_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* continue_ = nullptr;
};

} // namespace

QWidget* makeZprofileReviewFace(ZprofileDiffSheetModel* model, std::shared_ptr<URLOpening> opener,
                                QWidget* parent) {
    // The face is created with `parent` as its Qt parent, which owns and later deletes it.
    return new ZprofileFace(model, std::move(opener), parent);
}

} // namespace tovr
