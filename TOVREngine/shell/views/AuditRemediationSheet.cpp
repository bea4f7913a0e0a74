/*
 * Shows the progress dialog for a stage's pending remediation and passes its outcome back to that
 * stage.
 */
#include "shell/views/AuditRemediationSheet.h"

#include "diagnosis/views/RemediationProgressDialog.h"

#include <QPointer>

namespace tovr {

void presentAuditRemediation(QWidget* parent, const ScreenContext& context, AuditStage* stage) {
    if (!stage || !stage->pendingRemediation())
        return;
    RemediationProgressDialog::present(
        parent, context,
        std::make_unique<RemediationSheetModel>(context, *stage->pendingRemediation()),
        [stage = QPointer<AuditStage>(stage)](const RemediationOutcome& outcome) {
            // The QPointer goes null if the stage is destroyed while the dialog is open, and the
            // outcome is then dropped.
            if (stage)
                stage->finishRemediation(outcome);
        });
}

} // namespace tovr
