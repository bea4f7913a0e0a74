#pragma once

#include "platform/AppServices.h"
#include "platform/Sleeper.h"
#include "services/AdoptiumAPI.h"
#include "services/HomebrewInstaller.h"

#include <QString>
#include <QUrl>

namespace tovr {

struct BrewRunner;
struct PKGInstaller;

// The workers both fix families share, each built one way over one bundle of services: the
// Homebrew runner, the Homebrew installer and the Temurin package installer.
struct ServiceWorkers {
    AppServices services;
    // Where the Temurin packages and the Homebrew install script are looked up.
    QUrl adoptiumBaseURL = AdoptiumAPI::defaultBaseURL();
    QUrl homebrewInstallScriptURL = HomebrewInstaller::defaultInstallScriptURL();
    // The workers' pauses (a cask's retry, the package's slow-step watchdogs); null waits on
    // the worker's own task.
    Sleeper sleeper = {};

    BrewRunner brewRunner(const QString& brewPath) const;
    // Blocks while the login shell is first asked where zsh's start-up files are.
    HomebrewInstaller homebrewInstaller() const;
    PKGInstaller pkgInstaller() const;
};

} // namespace tovr
