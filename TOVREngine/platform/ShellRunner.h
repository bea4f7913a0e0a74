#pragma once

#include "platform/CancellableProcess.h"
#include "platform/ProcessRunning.h"
#include "platform/StreamEvent.h"
#include "platform/ToolLocations.h"
#include "platform/WorkerTask.h"

#include <memory>

namespace tovr {

// One command run through "/bin/zsh -l", framed: the shell prints a marker made new for the
// run before the command and another, with the command's exit code, after it. What the
// user's start-up files print ("Agent pid 6237", a greeting) comes before the frame, and
// ~/.zlogout's after it, so it is never taken for the command's answer.
class LoginShellFrame {
public:
    LoginShellFrame(); // a fresh marker
    explicit LoginShellFrame(QByteArray marker) : marker_(std::move(marker)) {}

    // "-lc", the framing script, "zsh", then `command` as the script's $1.
    QStringList arguments(const QString& command) const;
    // The frame of `command` alone, to run among others in one shell: it prints this frame's
    // own markers, never exits, and leaves nothing set for what runs after it.
    QString questionScript(const QString& command) const;
    const QByteArray& marker() const { return marker_; }

    // The marker and the command of a command line arguments() made; absent for any other.
    // For stand-ins of the shell, which run the command and frame its answer.
    struct Parsed {
        QByteArray marker;
        QString command;
    };
    static std::optional<Parsed> parse(const QStringList& arguments);

    // The command's own outputs and exit code; absent when the shell ended before it ran
    // the command or before the command ended (a start-up file that exits or execs).
    std::optional<ProcessResult> answer(const RawProcessResult& raw) const;

    // The same for combined output read a line at a time.
    class Lines {
    public:
        explicit Lines(QByteArray marker) : marker_(std::move(marker)) {}
        // The part of `line` the command printed; absent when none of it is.
        std::optional<QString> take(const QString& line);
        bool started() const { return started_; }
        // The command's exit code, once its end marker came.
        std::optional<qint32> exitCode() const { return exitCode_; }

    private:
        QByteArray marker_;
        bool started_ = false;
        std::optional<qint32> exitCode_;
    };

private:
    QByteArray marker_;
};

// Runs `command` in "/bin/zsh -l" to completion and gives what the command itself printed
// and its exit code, framed. Throws Error when the shell cannot start or ends before the
// command does. Cancelling `latch` ends the shell.
ProcessResult runInLoginShell(ProcessRunning& runner, const QString& command,
                              CancellableProcess* latch = nullptr);

// Runs the user's tools, as a rule "/bin/zsh" with "-lc" and a script, and reports one
// `output` per line of combined output, then `completed`. It adds no shell, flag or
// variable itself, and never yields `canceled`.
struct ShellRunner {
    std::shared_ptr<ProcessRunning> process;
    // Where the tools keep their files as this shell has it.
    ToolLocationsSource locations;

    // Blocks while the login shell is first asked: never on the GUI thread.
    ToolLocations toolLocations() const { return locations.get(); }

    // Runs `executable` to its end on this thread, handing `sink` one `output` per line and
    // then `completed`; a child that cannot start gives "Failed to start <path>: <message>"
    // and exit code -1. Cancelling `task` terminates the child.
    void run(const QString& executable, const QStringList& arguments, const StreamSink& sink,
             WorkerTask& task, const std::optional<ProcessEnvironment>& environment = {}) const;

    // The free runInLoginShell() through `process`, so the login shell's PATH applies.
    ProcessResult runInLoginShell(const QString& command,
                                  CancellableProcess* latch = nullptr) const;

    // The executables named `tool` that the login shell finds, in PATH order (`which -a`);
    // empty when there are none or the shell cannot start.
    QStringList pathEntries(const QString& tool) const;
    // The command pathEntries() asks the login shell.
    static QString pathEntriesCommand(const QString& tool);
};

} // namespace tovr
