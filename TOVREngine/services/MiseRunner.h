#pragma once

#include "platform/FileSystemOperating.h"
#include "platform/ShellRunner.h"
#include "platform/StreamEvent.h"
#include "platform/SystemProfiler.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tovr {

// Installs and selects Java through mise in the user's login shell, where `mise` is found
// on PATH (framed, so what start-up files print is not shown as mise's), and tells whether
// ~/.zshrc still lacks mise's activation.
struct MiseRunner {
    QString miseExecutable;
    ShellRunner shell;
    std::shared_ptr<FileSystemOperating> fs;
    // Under Rosetta the shell starts for the Mac's own processor.
    bool translated = runsTranslated();

    // Installs java@`version` (for example "temurin-21") and, only when that worked, makes
    // it the global Java; one shell run. Each blocks on `task` until the command ends.
    void installJava(const QString& version, const StreamSink& sink, WorkerTask& task) const;
    void useGlobalJava(const QString& version, const StreamSink& sink, WorkerTask& task) const;

    // The activation line, unless ~/.zshrc already activates mise.
    QStringList ensureShellActivation() const;
};

} // namespace tovr
