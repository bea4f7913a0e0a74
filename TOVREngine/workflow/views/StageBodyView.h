#pragma once

#include "model/StageIDFwd.h"
#include "ui/ScreenContext.h"
#include "workflow/StageBodyModels.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tovr {

class SetupFlowModel;
class StageSectionView;
struct SetupSelections;

// The body of a stage screen: the stage's fixes and choices (languages and apps, project,
// skills and MCP servers, Git and GitHub). It updates itself in place when the model
// changes. `selections` belongs to the workflow screen and outlives this body.
class StageBodyView : public QWidget {
    Q_OBJECT

public:
    // `models` builds its presenter and its section.
    StageBodyView(const ScreenContext& context, const StageBodyModels& models,
                  SetupFlowModel* model, SetupSelections* selections, StageID stage,
                  QWidget* parent = nullptr);

    // The disk was read once and the body shows its fixes.
    bool hasReadDisk() const { return diskRead_; }

private:
    void refresh();
    void renderParts();
    void fillBanner();
    void renderFixRows(const QList<SetupRemediation>& fixes, bool canAct);
    void readDisk();

    ScreenContext context_;
    QPointer<SetupFlowModel> model_;
    SetupSelections* selections_;
    StageID stage_;
    StageBodyPresenter presenter_;

    QWidget* banner_ = nullptr;
    QPushButton* homebrewFirst_ = nullptr;
    QWidget* fixList_ = nullptr;
    QVBoxLayout* fixLayout_ = nullptr;
    QMap<QString, QWidget*> fixRows_; // by fix id
    StageSectionView* section_ = nullptr;
    bool sectionAppeared_ = false;
    QPushButton* skip_ = nullptr;
    QWidget* busy_ = nullptr;
    bool diskRead_ = false;
};

} // namespace tovr
