/*
 * Ties a stage body to the model and its stage, and lets an install request through only while the
 * stage is on screen, not re-probing and without a pending install.
 */
#include "workflow/StageScope.h"

#include "model/StageID.h"
#include "workflow/SetupFlowModel.h"

namespace tovr {

QString StageScope::domainID() const {
    return toRaw(stage);
}

bool StageScope::canAct() const {
    return model && model->step() == SetupFlowModel::Step::stage(domainID()) &&
           !model->isRefreshing() && !model->pendingInstall();
}

bool StageScope::requestInstall(SetupPendingInstall::Source source, QString title,
                                QList<SetupRemediation> fixes, bool continuesPastFailure) const {
    // A refusal here returns false before the model is asked.
    if (!canAct())
        return false;
    return model->requestInstall(
        {std::move(source), std::move(title), std::move(fixes), continuesPastFailure, stage});
}

} // namespace tovr
