#pragma once

#include "platform/AppServices.h"
#include "platform/ProbeRunner.h"
#include "platform/Sleeper.h"
#include "services/AdoptiumAPI.h"
#include "services/HomebrewInstaller.h"

#include <QString>
#include <QUrl>

#include <chrono>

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
    // How long the processor check before a Temurin download waits for uname and sysctl; a
    // program that does not answer leaves the build's own processor.
    std::chrono::milliseconds architectureLimit = ProbeRunner::kLimit;

    BrewRunner brewRunner(const QString& brewPath) const;
    // Blocks while the login shell is first asked where zsh's start-up files are.
    HomebrewInstaller homebrewInstaller() const;
    PKGInstaller pkgInstaller() const;
};

} // namespace tovr
