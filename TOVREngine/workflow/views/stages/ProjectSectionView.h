/*
 * Declares the project step view. It holds the section, the fixes from the last render and the two
 * buttons.
 */
#pragma once

#include "workflow/stages/ProjectSection.h"
#include "workflow/views/StageSectionView.h"

class QPushButton;

namespace tovr {

// "Install in Documents" and "Choose my folder…".
class ProjectSectionView : public StageSectionView {
    Q_OBJECT

public:
    explicit ProjectSectionView(ProjectSection section, QWidget* parent = nullptr);

    void render(const QList<SetupRemediation>& fixes, bool canAct) override;

private:
    ProjectSection section_;
    // This is the last rendered fix list, which only the Documents button uses.
    QList<SetupRemediation> fixes_;
    QPushButton* documents_ = nullptr;
    QPushButton* choose_ = nullptr;
};

} // namespace tovr
