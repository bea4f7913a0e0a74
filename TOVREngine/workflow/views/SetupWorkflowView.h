#pragma once

#include "ui/ScreenContext.h"
#include "ui/views/ScreenTask.h"
#include "workflow/SetupFlowModel.h"
#include "workflow/SetupSelections.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class QStackedWidget;

namespace tovr {

// The setup workflow: one page for the model's current step, the install sheet whenever the
// model holds a pending install. A step change swaps the page; a change inside a step
// updates it in place. The stage screens' choices live here, so they outlive the pages.
class SetupWorkflowView : public QWidget, public ScreenTask {
    Q_OBJECT

public:
    // `volumes` reads the home disk's free space; null: this machine's.
    explicit SetupWorkflowView(const ScreenContext& context,
                               std::shared_ptr<const VolumeCapacityReading> volumes = nullptr,
                               QWidget* parent = nullptr);

    SetupFlowModel* model() const { return model_; }
    SetupSelections& selections() { return selections_; }
    // The page on screen.
    QWidget* currentPage() const { return page_; }

    // Pushed: profile, probe and show the summary.
    void startTask() override;
    // "‹ Back": the workflow's page before; none before the summary.
    bool goBack() override { return model_->goBack(); }

private:
    void render();
    // True while a wait that has just begun (checks, or the check made again) is not shown yet.
    bool waitsBeforeLoadingPage(const SetupFlowModel::Step& step);
    void showWindowTitle();
    QWidget* makePage(const SetupFlowModel::Step& step);
    // Starts the verification once the event loop is back, as the verifying page does.
    void verifyLater();
    void updatePage();
    // Opens the install sheet over the model the flow builds for its pending install.
    void presentInstallSheet();
    void leaveWorkflow();

    ScreenContext context_;
    SetupFlowModel* model_ = nullptr;
    SetupSelections selections_;
    QStackedWidget* stack_ = nullptr;
    QPointer<QWidget> page_;
    std::optional<SetupFlowModel::Step> shownStep_;
    std::optional<SetupFlowModel::PendingInstall> presentedInstall_;
    bool focusAfterSheet_ = false; // a sheet closed over the page that is still up
    // A wait under a second needs no page of its own.
    static constexpr std::chrono::milliseconds kQuickWait{1000};
    struct LoadingWait {
        quint64 id;
        bool due; // it has lasted: its page shows
    };
    std::optional<LoadingWait> loadingWait_;
    quint64 loadingWaits_ = 0;
};

} // namespace tovr
