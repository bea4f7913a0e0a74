#pragma once

#include "diagnosis/RemediationOutcome.h"
#include "model/Remediation.h"
#include "ui/ScreenContext.h"
#include "ui/views/SheetDialog.h"

#include <functional>
#include <memory>

namespace tovr {

class RemediationWorkers;
class StreamingRemediationModel;
class ZprofileDiffSheetModel;

// The sheet that carries out one remediation: the ~/.zprofile review for the two JAVA_HOME
// block cases, the streaming run with its live log for every other. It reports one outcome
// through `onFinish` and then closes itself (deleteLater). Esc and the close box do nothing.
class RemediationProgressDialog : public SheetDialog {
    Q_OBJECT

public:
    // Opens the sheet over `parent`'s window and starts its work. `workers` are what the host's
    // model has the run call; null: the live ones.
    static RemediationProgressDialog*
    present(QWidget* parent, const ScreenContext& context, const Remediation& remediation,
            std::function<void(const RemediationOutcome&)> onFinish,
            std::shared_ptr<RemediationWorkers> workers = nullptr);

    // The streaming face's model; null for the review.
    StreamingRemediationModel* streamingModel() const { return streaming_; }

    // Cancel, as the button does; the review has no run to end.
    void cancelForQuit() override;

    // True for the two cases the review sheet carries out.
    static bool isReviewedInZprofile(const Remediation& remediation);

private:
    RemediationProgressDialog(QWidget* parent, const ScreenContext& context,
                              const Remediation& remediation,
                              std::function<void(const RemediationOutcome&)> onFinish,
                              std::shared_ptr<RemediationWorkers> workers);
    void finishWith(const RemediationOutcome& outcome);

    std::function<void(const RemediationOutcome&)> onFinish_;
    StreamingRemediationModel* streaming_ = nullptr;
    ZprofileDiffSheetModel* zprofile_ = nullptr;
};

} // namespace tovr
