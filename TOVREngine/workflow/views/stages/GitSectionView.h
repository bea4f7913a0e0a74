#pragma once

#include "workflow/stages/GitSection.h"
#include "workflow/views/StageSectionView.h"

class QLineEdit;
class QPushButton;

namespace tovr {

class URLOpening;

// The Git name and e-mail (or the note that Git has them), the button that sets them up and
// the link to create a GitHub account.
class GitSectionView : public StageSectionView {
    Q_OBJECT

public:
    GitSectionView(GitSection section, std::shared_ptr<URLOpening> urlOpener,
                   QWidget* parent = nullptr);

    void render(const QList<SetupRemediation>& fixes, bool canAct) override;
    DiskRead diskRead() override { return section_.diskRead(); }

private:
    void renderState();

    GitSection section_;
    QWidget* fields_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* homebrewNote_ = nullptr;
    QPushButton* setUp_ = nullptr;
    QPushButton* homebrewFirst_ = nullptr;
    bool canAct_ = false;
};

} // namespace tovr
