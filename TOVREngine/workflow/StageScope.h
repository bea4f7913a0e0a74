#pragma once

#include "model/StageIDFwd.h"
#include "workflow/SetupPendingInstall.h"

#include <QList>
#include <QPointer>
#include <QString>

namespace tovr {

class SetupFlowModel;
struct SetupSelections;

// What every part of a stage body works on: the workflow's model, the workflow screen's
// selections and the stage, by which the product's policy is keyed. The selections outlive
// every stage body.
struct StageScope {
    QPointer<SetupFlowModel> model;
    SetupSelections* selections = nullptr;
    StageID stage{};

    // The stage as the flow's steps spell it.
    QString domainID() const;
    // The stage is on screen, not being re-probed, and no install is pending.
    bool canAct() const;
    // Presents the install sheet for this stage; false when the model refused it. `source`
    // left empty: the section's only install.
    bool requestInstall(SetupPendingInstall::Source source, QString title,
                        QList<SetupRemediation> fixes, bool continuesPastFailure) const;
};

} // namespace tovr
