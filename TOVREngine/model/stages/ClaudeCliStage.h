#pragma once

#include "model/SetupProbeBundle.h"

#include <QStringList>

namespace tovr {

// Every `claude` the probes found, on the PATH or installed elsewhere, sorted, each once.
QStringList knownClaudeLocations(const SetupProbeBundle& probes);

} // namespace tovr
