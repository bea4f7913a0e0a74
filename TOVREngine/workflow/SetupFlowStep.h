#pragma once

#include "workflow/SetupReadinessWarning.h"

#include <QString>

#include <optional>

namespace tovr {

// The page the setup flow shows. Only `stage` carries a domain id and only
// `readinessWarning` a warning; the other payload stays empty.
struct SetupFlowStep {
    enum class Kind {
        readinessWarning,
        stage,
        loading,
        diagnosisSummary,
        interstitial,
        verifying,
        keepGoingGate,
        outcome,
        nps,
    };
    using Step = SetupFlowStep;
    Kind kind = Kind::loading;
    QString domainID;
    std::optional<SetupReadinessWarning> warning;

    static Step readinessWarning(SetupReadinessWarning w) {
        return {Kind::readinessWarning, {}, w};
    }
    static Step stage(QString domainID) { return {Kind::stage, std::move(domainID), {}}; }
    static Step loading() { return {Kind::loading, {}, {}}; }
    static Step diagnosisSummary() { return {Kind::diagnosisSummary, {}, {}}; }
    static Step interstitial() { return {Kind::interstitial, {}, {}}; }
    static Step verifying() { return {Kind::verifying, {}, {}}; }
    static Step keepGoingGate() { return {Kind::keepGoingGate, {}, {}}; }
    static Step outcome() { return {Kind::outcome, {}, {}}; }
    static Step nps() { return {Kind::nps, {}, {}}; }
    bool operator==(const Step&) const = default;
};

} // namespace tovr
