#include "services/ServiceWorkers.h"

#include "platform/SystemEnvironment.h"
#include "platform/SystemProfiler.h"
#include "services/BrewRunner.h"
#include "services/PKGInstaller.h"
#include "services/PrivilegedExecutor.h"

namespace tovr {

namespace {

// Adoptium's packages for the Mac's own processor, as the profile tells it. The check is
// bounded: a hung uname or sysctl must not hold the install for ever.
AdoptiumAPI adoptiumOf(const AppServices& services, const QUrl& baseURL,
                       std::chrono::milliseconds limit) {
    return AdoptiumAPI{services.http, baseURL, [process = services.processRunner, limit] {
                           ProbeRunner bounded(process, limit);
                           return machineArchitecture(bounded);
                       }};
}

// The Mac's chip as this program sees it: its own build, or Apple silicon under Rosetta.
Architecture buildChip() {
    return AdoptiumAPI::buildArchitecture() == QLatin1String("aarch64") || runsTranslated()
               ? Architecture::appleSilicon
               : Architecture::intel;
}

} // namespace

BrewRunner ServiceWorkers::brewRunner(const QString& brewPath) const {
    return BrewRunner{brewPath,
                      services.processRunner,
                      services.http,
                      services.fs,
                      PrivilegedExecutor{services.fs, nullptr},
                      adoptiumOf(services, adoptiumBaseURL, architectureLimit),
                      sleeper,
                      runsTranslated(),
                      SystemEnvironment::live()->operatingSystemVersion(),
                      buildChip()};
}

HomebrewInstaller ServiceWorkers::homebrewInstaller() const {
    HomebrewInstaller installer{services.processRunner,
                                services.fs,
                                PrivilegedExecutor{services.fs, nullptr},
                                services.http,
                                services.toolLocations.get(),
                                homebrewInstallScriptURL};
    installer.translated = runsTranslated();
    return installer;
}

PKGInstaller ServiceWorkers::pkgInstaller() const {
    return PKGInstaller{services.processRunner, services.http, services.fs,
                        adoptiumOf(services, adoptiumBaseURL, architectureLimit), sleeper};
}

} // namespace tovr
