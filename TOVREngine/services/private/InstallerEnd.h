#pragma once

#include "services/BrewRunner.h"

namespace tovr {

// The line a run shows as the package installer starts, and the installer's end as a run's
// last events: "Installer completed." and 0, `failedPrefix` and the message and 1, or canceled.
// Homebrew's package fallback and the Temurin package installer share them.
QString installerStartLine();
void reportInstallerEnd(const BrewRunner::InstallerOutcome& outcome, const QString& failedPrefix,
                        const BrewRunner::Sink& sink);

} // namespace tovr
