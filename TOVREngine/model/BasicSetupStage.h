/*
 * A fixed SetupStage that stores an ID, a diagnosis and a list of actions at construction and
 * returns them unchanged from the overrides. Its equality compares all three fields.
 */
#pragma once

#include "model/SetupStage.h"

namespace tovr {

// A stage that returns what it was made with.
class BasicSetupStage final : public SetupStage {
public:
    BasicSetupStage(StageID id, SetupDiagnosis diagnosis, QList<SetupAction> actions = {})
        : id_(id), diagnosis_(std::move(diagnosis)), actions_(std::move(actions)) {}

    StageID stageID() const override { return id_; }
    SetupDiagnosis diagnosis() const override { return diagnosis_; }
    QList<SetupAction> actions() const override { return actions_; }

    // Two stages are equal only if ID, diagnosis and actions all compare equal.
    bool operator==(const BasicSetupStage& other) const {
        return id_ == other.id_ && diagnosis_ == other.diagnosis_ && actions_ == other.actions_;
    }

private:
    StageID id_;
    SetupDiagnosis diagnosis_;
    QList<SetupAction> actions_;
};

} // namespace tovr
