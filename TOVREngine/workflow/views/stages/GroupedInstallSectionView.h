/*
 * Declares the view for a grouped install. It holds the section, its one button and the fixes from
 * the last render.
 */
#pragma once

#include "workflow/stages/GroupedInstallSection.h"
#include "workflow/views/StageSectionView.h"

class QPushButton;

namespace tovr {

// The one button of a grouped install.
class GroupedInstallSectionView : public StageSectionView {
    Q_OBJECT

public:
    GroupedInstallSectionView(StageScope scope, GroupedInstallSection::Entry entry,
                              QWidget* parent = nullptr);

    void render(const QList<SetupRemediation>& fixes, bool canAct) override;

private:
    GroupedInstallSection section_;
    QPushButton* install_ = nullptr;
    // This is the last rendered fix list, which is handed to `section_.install` on click.
    QList<SetupRemediation> fixes_;
};

} // namespace tovr
