/*
 * Shows one tickable row per distinct fix ID of an app stage, each with an "Already installed"
 * caption, plus an "Install selected" button. `appeared` seeds the CaskSection from the fixes on
 * offer. `render` stores the offered set and the caller's `canAct`, then redraws. A toggled box
 * writes its tick into the section and redraws every row from what the section returns, so the
 * widgets only mirror the section's state. The button hands the last rendered offered set to the
 * section.
 */
#include "workflow/views/stages/CaskSectionView.h"

#include "ui/views/Typography.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovr {

CaskSectionView::CaskSectionView(StageScope scope, CaskSection::Entry entry, QWidget* parent)
    : StageSectionView(parent), section_(std::move(scope), std::move(entry)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const auto& item : section_.entry().items) {
        // Only the first item with a given ID gets a row, because `rows_` holds one set of widgets
        // per ID.
        if (rows_.contains(item.remediationID))
            continue;
        auto* row = new QWidget(this);
        auto* rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(1);
        RowWidgets widgets;
        widgets.box = makeCheckBox(item.label, row);
        widgets.box->setObjectName(item.accessibilityID);
        widgets.installed =
            stagerows::makeCaption(QStringLiteral("Already installed"), row, widgets.box);
        widgets.installed->setObjectName(item.accessibilityID + QStringLiteral("-installed"));
        rowLayout->addWidget(widgets.box);
        rowLayout->addWidget(widgets.installed);
        layout->addWidget(row);
        // The ID is copied so the lambda does not depend on `item`, which changes as the loop
        // advances.
        const QString id = item.remediationID;
        connect(widgets.box, &QCheckBox::toggled, this, [this, id](bool ticked) {
            section_.setTicked(id, ticked);
            renderRows();
        });
        rows_.insert(item.remediationID, widgets);
    }
    layout->addSpacing(4);
    install_ = makeButton(QStringLiteral("Install selected"), ButtonRole::prominent,
                          section_.entry().installID, this);
    layout->addWidget(install_);
    // `offered_` is whatever the last `render` computed. Before the first render it is
    // default-constructed.
    connect(install_, &QPushButton::clicked, this, [this] { section_.install(offered_); });
}

void CaskSectionView::appeared(const QList<SetupRemediation>& fixes) {
    section_.seed(CaskSection::offeredByID(fixes));
}

void CaskSectionView::render(const QList<SetupRemediation>& fixes, bool canAct) {
    offered_ = CaskSection::offeredByID(fixes);
    canAct_ = canAct;
    renderRows();
}

void CaskSectionView::renderRows() {
    for (const auto& row : section_.rows(offered_)) {
        // `operator[]` would insert a RowWidgets with null pointers for an unknown ID. So every
        // row the section returns must carry an ID taken from the entry's items.
        const auto& widgets = rows_[row.remediationID];
        stagerows::setCheckedQuietly(widgets.box, row.ticked);
        widgets.box->setEnabled(row.offered);
        // An item that is not offered counts as installed. Its box is disabled, the caption shows,
        // and the caption's text becomes the box's description. An offered item gets an empty
        // description.
        widgets.installed->setVisible(!row.offered);
        stagerows::describe(widgets.box, {row.offered ? QString() : widgets.installed->text()});
    }
    install_->setEnabled(canAct_ && section_.canInstall(offered_));
}

} // namespace tovr
