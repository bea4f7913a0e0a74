#pragma once

#include "model/SetupDiagnosis.h"
#include "model/SetupProbeBundle.h"
#include "model/SharedDomainCopy.h"
#include "model/SpineScreenCopy.h"
#include "platform/SystemProfile.h"

#include <optional>

namespace tovr {

// Where Homebrew stands on the Mac.
enum class HomebrewInstallState {
    ready,
    installedTwice,
    notOnPath,
    wrongArchitecture,
    notInstalled,
    // An Intel Mac without Homebrew: its installer no longer runs there.
    unavailableOnIntel
};

HomebrewInstallState homebrewInstallState(Architecture architecture,
                                          const SetupProbeBundle& probes);

// What the user reads about a Homebrew state, and whether it needs a fix.
struct HomebrewStatusCopy {
    QString headline;
    QString detail;
    bool needsAction = false;
    bool operator==(const HomebrewStatusCopy&) const = default;
};

HomebrewStatusCopy homebrewStatusCopy(const SharedDomainCopy& copy, HomebrewInstallState state);

// Fixed headlines: the Homebrew screens recognise these states by them.
inline constexpr QStringView kHomebrewNotOnPathHeadline =
    u"Homebrew is installed, but your shell can't find it";
inline constexpr QStringView kHomebrewWrongChipHeadline =
    u"Homebrew is installed for the wrong chip";
inline constexpr QStringView kHomebrewIntelHeadline = u"Homebrew no longer installs on Intel Macs";

// The Homebrew verdict on an Intel Mac without it: blocked, with nothing to install.
SetupDiagnosis homebrewUnavailableOnIntel();
// A product's Homebrew page says the same when its verdict is that one.
void wordHomebrewPage(SpineScreenCopy& screen, const std::optional<SetupDiagnosis>& diagnosis);

} // namespace tovr
