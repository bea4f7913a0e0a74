/*
 * Describes one page of the setup flow as a value: a kind plus the payload that only some kinds
 * use. The named factories build each kind so that the unused payload stays empty. Equality
 * compares the kind and both payloads, and the flow uses it to tell a real page change from a
 * repeat.
 */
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
    // A default-built step is the loading page.
    Kind kind = Kind::loading;
    QString domainID;
    std::optional<SetupReadinessWarning> warning;

    static SetupFlowStep readinessWarning(SetupReadinessWarning w) {
        return {Kind::readinessWarning, {}, w};
    }
    static SetupFlowStep stage(QString domainID) { return {Kind::stage, std::move(domainID), {}}; }
    static SetupFlowStep loading() { return {Kind::loading, {}, {}}; }
    static SetupFlowStep diagnosisSummary() { return {Kind::diagnosisSummary, {}, {}}; }
    static SetupFlowStep interstitial() { return {Kind::interstitial, {}, {}}; }
    static SetupFlowStep verifying() { return {Kind::verifying, {}, {}}; }
    static SetupFlowStep keepGoingGate() { return {Kind::keepGoingGate, {}, {}}; }
    static SetupFlowStep outcome() { return {Kind::outcome, {}, {}}; }
    static SetupFlowStep nps() { return {Kind::nps, {}, {}}; }
    // Two stages differ by domain id, and two warning pages by their warning.
    bool operator==(const SetupFlowStep&) const = default;
};

} // namespace tovr
