#pragma once

#include "diagnosis/RemediationOutcome.h"
#include "diagnosis/RemediationSheetModel.h"
#include "ui/ScreenContext.h"
#include "ui/views/SheetDialog.h"

#include <functional>
#include <memory>

namespace tovr {

class StreamingRemediationModel;

// The sheet that carries out one remediation: the ~/.zprofile review for the two JAVA_HOME
// block cases, the streaming run with its live log for every other. It reports one outcome
// through `onFinish` and then closes itself (deleteLater). Esc and the close box do nothing.
class RemediationProgressDialog : public SheetDialog {
    Q_OBJECT

public:
    // Opens the sheet over `parent`'s window, takes `model` and starts its work.
    static RemediationProgressDialog*
    present(QWidget* parent, const ScreenContext& context,
            std::unique_ptr<RemediationSheetModel> model,
            std::function<void(const RemediationOutcome&)> onFinish);

    // The streaming face's model; null for the review.
    StreamingRemediationModel* streamingModel() const { return model_->streaming(); }

    // Cancel, as the button does; the review has no run to end.
    void cancelForQuit() override;

private:
    RemediationProgressDialog(QWidget* parent, const ScreenContext& context,
                              std::unique_ptr<RemediationSheetModel> model,
                              std::function<void(const RemediationOutcome&)> onFinish);
    void finishWith(const RemediationOutcome& outcome);

    std::function<void(const RemediationOutcome&)> onFinish_;
    RemediationSheetModel* model_ = nullptr;
};

} // namespace tovr
