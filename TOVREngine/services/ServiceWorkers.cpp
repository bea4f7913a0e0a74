#include "services/ServiceWorkers.h"

#include "platform/SystemProfiler.h"
#include "services/BrewRunner.h"
#include "services/PKGInstaller.h"
#include "services/PrivilegedExecutor.h"

namespace tovr {

namespace {

// Adoptium's packages for the Mac's own processor, as the profile tells it.
AdoptiumAPI adoptiumOf(const AppServices& services, const QUrl& baseURL) {
    return AdoptiumAPI{services.http, baseURL, [process = services.processRunner] {
                           return machineArchitecture(*process);
                       }};
}

} // namespace

BrewRunner ServiceWorkers::brewRunner(const QString& brewPath) const {
    return BrewRunner{brewPath,
                      services.processRunner,
                      services.http,
                      services.fs,
                      PrivilegedExecutor{services.fs, nullptr},
                      adoptiumOf(services, adoptiumBaseURL),
                      sleeper,
                      runsTranslated()};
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
                        adoptiumOf(services, adoptiumBaseURL), sleeper};
}

} // namespace tovr
