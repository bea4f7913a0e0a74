#include "services/ServiceWorkers.h"

#include "services/PrivilegedExecutor.h"

namespace tovr {

BrewRunner ServiceWorkers::brewRunner(const QString& brewPath) const {
    return BrewRunner{brewPath,
                      services.processRunner,
                      services.http,
                      services.fs,
                      PrivilegedExecutor{services.fs, nullptr},
                      AdoptiumAPI{services.http, adoptiumBaseURL},
                      sleeper};
}

HomebrewInstaller ServiceWorkers::homebrewInstaller() const {
    return HomebrewInstaller{services.processRunner,
                             services.fs,
                             PrivilegedExecutor{services.fs, nullptr},
                             services.http,
                             homebrewInstallScriptURL,
                             toolLocationsOf(services.toolLocations)};
}

PKGInstaller ServiceWorkers::pkgInstaller() const {
    return PKGInstaller{services.processRunner, services.http, services.fs,
                        AdoptiumAPI{services.http, adoptiumBaseURL}, sleeper};
}

} // namespace tovr
