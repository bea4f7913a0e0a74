/*
 * Shows the project step as two buttons, "Install in Documents" and "Choose my folder…". `render`
 * keeps the latest fixes and enables both per `canAct`. The Documents button passes the stored
 * fixes to the ProjectSection. The folder button calls `chooseFolder` with no fixes.
 */
#include "workflow/views/stages/ProjectSectionView.h"

#include "ui/views/Typography.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tovr {

ProjectSectionView::ProjectSectionView(ProjectSection section, QWidget* parent)
    : StageSectionView(parent), section_(std::move(section)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    documents_ = makeButton(QStringLiteral("Install in Documents"), ButtonRole::prominent,
                            QStringLiteral("create-project"), this);
    choose_ = makeButton(QString::fromUtf8("Choose my folder…"), ButtonRole::bordered,
                         QStringLiteral("choose-project-folder"), this);
    layout->addWidget(documents_);
    layout->addWidget(choose_);
    connect(documents_, &QPushButton::clicked, this,
            [this] { section_.installInDocuments(fixes_); });
    connect(choose_, &QPushButton::clicked, this, [this] { section_.chooseFolder(); });
}

void ProjectSectionView::render(const QList<SetupRemediation>& fixes, bool canAct) {
    // The fixes are stored for the Documents button, so its click uses the set from the latest
    // render.
    fixes_ = fixes;
    documents_->setEnabled(canAct);
    choose_->setEnabled(canAct);
}

} // namespace tovr
