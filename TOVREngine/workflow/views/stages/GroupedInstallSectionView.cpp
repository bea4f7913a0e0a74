/*
 * Shows a grouped install as one button titled from the entry. `render` keeps the latest fixes and
 * enables the button per `canAct`. A click passes those stored fixes to the GroupedInstallSection.
 */
#include "workflow/views/stages/GroupedInstallSectionView.h"

#include "ui/views/Typography.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tovr {

GroupedInstallSectionView::GroupedInstallSectionView(StageScope scope,
                                                     GroupedInstallSection::Entry entry,
                                                     QWidget* parent)
    : StageSectionView(parent), section_(std::move(scope), std::move(entry)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    install_ = makeButton(section_.entry().title, ButtonRole::prominent,
                          section_.entry().accessibilityID, this);
    layout->addWidget(install_);
    connect(install_, &QPushButton::clicked, this, [this] { section_.install(fixes_); });
}

void GroupedInstallSectionView::render(const QList<SetupRemediation>& fixes, bool canAct) {
    // The fixes are stored so that a later click installs the set from the latest render. Before
    // any render the list is empty.
    fixes_ = fixes;
    install_->setEnabled(canAct);
}

} // namespace tovr
