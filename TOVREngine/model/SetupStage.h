#pragma once

#include "model/SetupAction.h"
#include "model/SetupDiagnosis.h"
#include "model/StageID.h"

#include <QList>
#include <QString>

namespace tovr {

// One stage of the setup workflow: a domain, its verdict and the fixes it offers.
class SetupStage {
public:
    virtual ~SetupStage() = default;
    // What every lookup of the stage is keyed by.
    virtual StageID stageID() const = 0;
    // The stage's spelling, as events, identifiers and article paths give it.
    QString domainID() const { return toRaw(stageID()); }
    virtual SetupDiagnosis diagnosis() const = 0;
    virtual QList<SetupAction> actions() const = 0;
};

} // namespace tovr
