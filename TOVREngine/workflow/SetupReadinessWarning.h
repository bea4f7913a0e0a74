/*
 * Holds one readiness result, network or disk, as a single comparable value; each as-accessor
 * returns null for the other kind.
 */
#pragma once

#include "platform/DiskReadinessConfig.h"
#include "platform/NetworkReadinessConfig.h"

#include <variant>

namespace tovr {

// A readiness finding of the setup flow that needs the user's answer.
struct SetupReadinessWarning {
    std::variant<NetworkReadinessResult, DiskReadinessResult> value;

    static SetupReadinessWarning network(NetworkReadinessResult result) { return {result}; }
    static SetupReadinessWarning disk(DiskReadinessResult result) { return {result}; }
    const NetworkReadinessResult* asNetwork() const {
        return std::get_if<NetworkReadinessResult>(&value);
    }
    const DiskReadinessResult* asDisk() const { return std::get_if<DiskReadinessResult>(&value); }
    // Equal only for the same kind with equal results; recordAction uses this to match the warning
    // on screen.
    bool operator==(const SetupReadinessWarning&) const = default;
};

} // namespace tovr
