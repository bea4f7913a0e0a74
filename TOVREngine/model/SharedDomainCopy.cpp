/*
 * Holds the shared Command Line Tools, Homebrew and Warp wording and turns a system profile into a
 * ready or fixable verdict for the first two. Each verdict copies one State's headline and detail
 * and pairs them with a classification. The Warp texts are only stored here.
 */
#include "model/SharedDomainCopy.h"

#include "model/SetupDiagnosis.h"
#include "model/stages/HomebrewInstallState.h"
#include "platform/SystemProfile.h"

namespace tovr {

namespace {

// Shared by every verdict, so each ready or fixable pair is worded the same way.
SetupDiagnosis diagnosis(const SharedDomainCopy::State& state,
                         SetupDiagnosisClassification classification) {
    return {state.headline, state.detail, classification};
}

} // namespace

const SharedDomainCopy& SharedDomainCopy::standard() {
    // Built on the first call and kept for the program's life. The fields are filled in
    // declaration order: CLT ready, CLT fixable, Homebrew ready, Homebrew fixable, Warp ready,
    // Warp fixable.
    static const SharedDomainCopy copy{
        {QStringLiteral("Command Line Tools are installed"),
         QString::fromUtf8(
             "Apple's Command Line Tools are present — required for Homebrew and Git.")},
        {QStringLiteral("Install Apple's Command Line Tools"),
         QStringLiteral("Homebrew and Git need Apple's Command Line Tools. We'll open Apple's "
                        "installer; it takes a few minutes.")},
        {QStringLiteral("Homebrew is installed"),
         QString::fromUtf8("Homebrew is present — we'll use it to install your tools coherently "
                           "and keep them updatable.")},
        {QStringLiteral("Homebrew isn't installed"),
         QString::fromUtf8("We'll install Homebrew first — it's how we install your tools as one "
                           "coherent, updatable, removable setup.")},
        {QStringLiteral("Warp is installed"), QStringLiteral("You already have Warp.")},
        {QString::fromUtf8("Try Warp — the AI-assisted terminal"),
         QStringLiteral("Warp is a modern macOS terminal we recommend.")},
    };
    return copy;
}

SetupDiagnosis SharedDomainCopy::cltDiagnosis(const SystemProfile& profile) const {
    // There is no third outcome: a known developer folder gives ready, and an absent one gives
    // fixable.
    return profile.xcodeCommandLineToolsPath
               ? diagnosis(cltReady, SetupDiagnosisClassification::ready)
               : diagnosis(cltFixable, SetupDiagnosisClassification::fixable);
}

SetupDiagnosis SharedDomainCopy::homebrewDiagnosis(const SystemProfile& profile) const {
    // A found prefix is checked first, so a Mac that already has brew is ready even where
    // canInstallHomebrew would say no.
    if (profile.homebrewPrefix)
        return diagnosis(homebrewReady, SetupDiagnosisClassification::ready);
    // Without brew, the verdict is fixable only when the profile allows an install; otherwise it
    // comes from homebrewUnavailableOnIntel.
    return profile.canInstallHomebrew()
               ? diagnosis(homebrewFixable, SetupDiagnosisClassification::fixable)
               : homebrewUnavailableOnIntel();
}

} // namespace tovr
