#pragma once

#include "platform/FileSystemOperating.h"
#include "platform/ShellRunner.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace tovr {

// The checks any stage's probe may run over the login shell and the files; none of them
// fails. A product's own checks (ClaudeProbes) are built on these.
struct StageChecks {
    ShellRunner shell;
    std::shared_ptr<FileSystemOperating> fs;

    // Installed by Homebrew, or else found by the login shell.
    bool toolPresent(const QString& name) const;
    // What toolPresent() asks the login shell as the Mac is now: nothing where Homebrew's
    // folders hold it.
    QStringList toolQuestions(const QString& name) const;
    // `relative` in the home folder.
    QString inHome(const QString& relative) const;

private:
    std::optional<QString> toolPresentCommand(const QString& name) const;
};

} // namespace tovr
