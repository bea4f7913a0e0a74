#pragma once

#include "platform/FileSystemOperating.h"
#include "platform/ShellRunner.h"
#include "platform/StreamEvent.h"
#include "platform/SystemProfiler.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tovr {

// Makes a JDK jEnv's global Java through the user's login shell, where `jenv` is found on
// PATH (framed, nothing on its input), and tells which jEnv lines ~/.zshrc still lacks.
struct JEnvRunner {
    QString jenvRoot;
    ShellRunner shell;
    std::shared_ptr<FileSystemOperating> fs;
    // Under Rosetta the shell starts for the Mac's own processor.
    bool translated = runsTranslated();

    // Registers `javaHome` (the JDK's home folder, as it is on disk) and makes `major` the
    // global version. An already known JDK or an already enabled export plug-in does not
    // stop the script; a failing rehash or global does, with its exit code. Blocks on `task`.
    void setGlobal(const QString& javaHome, qint64 major, const StreamSink& sink,
                   WorkerTask& task) const;

    // The PATH line and the init line, in that order, for those ~/.zshrc lacks.
    QStringList ensureShellInit() const;
};

} // namespace tovr
