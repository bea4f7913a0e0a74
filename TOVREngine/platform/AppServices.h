#pragma once

#include "platform/FileSystemOperating.h"
#include "platform/HTTPFetching.h"
#include "platform/KeyValueStoring.h"
#include "platform/ProcessRunning.h"
#include "platform/SystemEnvironment.h"
#include "platform/ToolLocations.h"

#include <memory>

namespace tovr {

struct SystemProfiler;

// The injected services every screen and worker uses. Copies share the service objects.
struct AppServices {
    explicit AppServices(ToolLocationsSource locations) : toolLocations(std::move(locations)) {}

    std::shared_ptr<ProcessRunning> processRunner;
    std::shared_ptr<HTTPFetching> http;
    std::shared_ptr<FileSystemOperating> fs;
    std::shared_ptr<KeyValueStoring> store;
    bool isFixtureMode = false;
    // Where the tools keep their files, read once through the login shell.
    ToolLocationsSource toolLocations;

    // The one live bundle, built on first use (safe under concurrent first use).
    static AppServices live();

    // The profiler of the Mac over these services, reading the process through `environment`.
    SystemProfiler profiler(std::shared_ptr<const SystemEnvironment> environment) const;
};

} // namespace tovr
