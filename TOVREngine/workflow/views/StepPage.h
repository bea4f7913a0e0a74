#pragma once

#include "ui/views/ScreenScaffold.h"
#include "workflow/SetupFlowModel.h"
#include "workflow/SetupWorkflowCopy.h"

#include <QWidget>

#include <chrono>
#include <functional>

namespace tovr {

struct ScreenContext;

// A page of one step of the setup workflow. `refresh` renders a change inside the step in
// place. The pages that only wait or ask once are made here; the others live with the view.
class StepPage : public QWidget {
public:
    using QWidget::QWidget;
    virtual void refresh() {}

    // How long a wait's page stands before its spinner takes the focus: a wait over sooner
    // moves the focus once, to the page after it.
    static constexpr std::chrono::milliseconds kWaitSettles{300};

    // The spinner while the Mac is checked; a check that ended without a result says why and
    // offers to check again instead.
    static StepPage* loading(SetupFlowModel* model);
    static StepPage* summary(const ScreenContext& context, SetupFlowModel* model);
    static StepPage* readiness(const ScreenContext& context, SetupFlowModel* model,
                               const SetupFlowModel::ReadinessWarning& warning,
                               std::function<void()> leaveWorkflow);

    static QWidget* column(QWidget* parent, int spacing);
    static ScreenScaffold::Options framing(const SetupWorkflowCopy::PageCopy& copy);
    static void fill(QWidget* page, QWidget* content);
};

} // namespace tovr
