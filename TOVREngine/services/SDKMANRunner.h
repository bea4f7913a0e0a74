#pragma once

#include "platform/FileSystemOperating.h"
#include "platform/ShellRunner.h"
#include "platform/StreamEvent.h"
#include "platform/SystemProfiler.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tovr {

// Runs one `sdk` command in the user's login shell after loading SDKMAN from its folder;
// framed, so what start-up files print is not taken for its lines.
struct SDKMANRunner {
    QString sdkmanRoot;
    ShellRunner shell;
    std::shared_ptr<FileSystemOperating> fs;
    // Under Rosetta the shell starts for the Mac's own processor.
    bool translated = runsTranslated();

    // `arguments` are the words after "sdk" as they are meant (for example "install",
    // "java" and a candidate); each is quoted here, so callers pass them unquoted. Blocks on
    // `task` until the command ends.
    void run(const QStringList& arguments, const StreamSink& sink, WorkerTask& task) const;

    // The script SDKMAN is loaded from.
    QString initScript() const { return sdkmanRoot + QStringLiteral("/bin/sdkman-init.sh"); }
};

} // namespace tovr
