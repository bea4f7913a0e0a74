#include "workflow/views/SetupActionProgressDialog.h"

#include "ui/views/AccessibleText.h"
#include "ui/views/BusyIndicator.h"
#include "ui/views/ClickGuard.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/LiveLogView.h"
#include "ui/views/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tovr {

SetupActionProgressDialog* SetupActionProgressDialog::present(
    QWidget* parent, const ScreenContext& context, SetupActionProgressModel::Request request,
    SetupActionProgressModel::FixStarter starter, OnFinish onFinish) {
    return present(parent, context,
                   std::make_unique<SetupActionProgressModel>(std::move(request),
                                                              std::move(starter), context.clipboard,
                                                              context.urlOpener),
                   std::move(onFinish));
}

SetupActionProgressDialog*
SetupActionProgressDialog::present(QWidget* parent, const ScreenContext& context,
                                   std::unique_ptr<SetupActionProgressModel> model,
                                   OnFinish onFinish) {
    auto* sheet =
        new SetupActionProgressDialog(parent, context, std::move(model), std::move(onFinish));
    // A run over at once (a file written) is heard by its Continue alone, not Cancel first.
    sheet->SheetDialog::present(std::chrono::milliseconds(300));
    sheet->model_->start();
    return sheet;
}

SetupActionProgressDialog::SetupActionProgressDialog(
    QWidget* parent, const ScreenContext& context, std::unique_ptr<SetupActionProgressModel> model,
    OnFinish onFinish)
    : SheetDialog(parent), navigation_(context.navigation), onFinish_(std::move(onFinish)) {
    setObjectName(QStringLiteral("setup-action-sheet"));
    setMinimumSize(560, 420);
    model_ = model.release();
    model_->setParent(this);
    setWindowTitle(model_->request().title);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(16);

    auto* title = makeHeadingLabel(model_->request().title, TextStyle::headline, this);
    title->setObjectName(QStringLiteral("setup-action-title"));
    stack->addWidget(title);
    // How the run ended, above Continue; its line is kept while the run works, so the log
    // stays put.
    outcome_ = makePlainLabel({}, TextStyle::body, this);
    outcome_->setObjectName(QStringLiteral("setup-action-outcome"));
    outcome_->setMinimumHeight(outcome_->fontMetrics().lineSpacing());
    QSizePolicy keepLine = outcome_->sizePolicy();
    keepLine.setRetainSizeWhenHidden(true);
    outcome_->setSizePolicy(keepLine);
    stack->addWidget(outcome_);
    addStatusRow(stack);
    addLog(stack, context);
    connect(model_, &SetupActionProgressModel::changed, this, &SetupActionProgressDialog::render);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        canceling_ = true;
        model_->cancel();
    });
    connect(continue_, &QPushButton::clicked, model_, &SetupActionProgressModel::continueOn);
    connect(model_, &SetupActionProgressModel::finished, this,
            &SetupActionProgressDialog::finishWith);
    render();
}

void SetupActionProgressDialog::addStatusRow(QVBoxLayout* stack) {
    // A small busy indicator, the caption and Cancel in one row. The indicator and the caption
    // keep their room once hidden, and the row is as tall as "Continue", so the log stays put
    // when the run ends.
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    spinner_ = new BusyIndicator(QStringLiteral("Working…"), this);
    QSizePolicy keepRoom = spinner_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    spinner_->setSizePolicy(keepRoom);
    row->addWidget(spinner_, 0, Qt::AlignVCenter);
    status_ = makePlainLabel(
        QStringLiteral("Working… this can take a minute — please keep this window open."),
        TextStyle::caption, this);
    status_->setObjectName(QStringLiteral("setup-action-status"));
    applySecondaryStyle(status_);
    keepRoom = status_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    status_->setSizePolicy(keepRoom);
    row->addWidget(status_, 1);
    cancel_ = makeButton(QStringLiteral("Cancel"), ButtonRole::bordered,
                         QStringLiteral("setup-action-cancel"), this);
    markCancelButton(cancel_);
    row->addWidget(cancel_);
    continue_ = makeButton(QStringLiteral("Continue"), ButtonRole::prominent,
                           QStringLiteral("setup-action-continue"), this);
    row->addWidget(continue_);
    auto* rowBox = new QWidget(this);
    rowBox->setLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    rowBox->setMinimumHeight(std::max(continue_->sizeHint().height(), continue_->minimumHeight()));
    stack->addWidget(rowBox);
}

void SetupActionProgressDialog::addLog(QVBoxLayout* stack, const ScreenContext& context) {
    // Named as every log is: most sheets install nothing (the shell, Git, skills, servers).
    log_ = new LiveLogView(QStringLiteral("Output"), context.clipboard, this);
    log_->setObjectName(QStringLiteral("setup-action-log"));
    log_->setMinimumHeight(220);
    log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    applyTextStyle(log_, TextStyle::caption);
    applyMonospace(log_);
    stack->addWidget(log_, 1);
    log_->setSource(model_,
                    [model = model_]() -> const QStringList& { return model->shownLines(); });
    connect(model_, &SetupActionProgressModel::linesAdded, log_, &LiveLogView::linesAdded);
}

void SetupActionProgressDialog::finishWith(SetupActionOutcome outcome) {
    // Closed first (deleted later), so an owner that drops its window in the callback
    // leaves nothing behind.
    OnFinish finish = std::move(onFinish_);
    // The second press of a double click must not land on the page the sheet uncovers.
    if (QWidget* owner = parentWidget())
        guardAgainstSecondClick(owner->window());
    closeSheet();
    if (finish)
        finish(outcome, model_->failureReport());
}

void SetupActionProgressDialog::cancelForQuit() {
    model_->cancel();
}

void SetupActionProgressDialog::render() {
    const bool running = model_->isRunning();
    if (navigation_)
        navigation_->holdWhileRunning(model_, running);
    // Heard as the sheet's status, and with the button the focus lands on.
    const QString outcome = model_->outcomeText();
    outcome_->setText(outcome);
    outcome_->setVisible(!running);
    // Heard with Continue as the focus moves onto it from Cancel; a run over before the sheet
    // took the focus is heard with the sheet, whose lines say it, so it is said once.
    const QWidget* focus = focusWidget();
    const bool focusedYet = focus && !focus->property(kParkedFocusProperty).toBool();
    if (running || focusedYet)
        continue_->setAccessibleDescription(outcome);
    markAsDescriptionOf(outcome_, running || focusedYet ? continue_ : nullptr);
    spinner_->setVisible(running);
    status_->setVisible(running);
    // A canceled run closes the sheet at once: its Continue is neither shown nor focused, so
    // a screen reader hears the page's control next, not a button that is gone.
    const bool ended = !running && !canceling_;
    continue_->setVisible(ended);
    continue_->setDefault(ended);
    // Onto Continue before Cancel goes: a hidden focus would pass through the log on its way.
    if (ended)
        continue_->setFocus();
    cancel_->setVisible(running || canceling_); // kept, focus and all, while the sheet goes
}

} // namespace tovr
