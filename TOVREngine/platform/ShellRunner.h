#pragma once

#include "platform/CancellableProcess.h"
#include "platform/ProcessRunning.h"
#include "platform/StreamEvent.h"
#include "platform/ToolLocations.h"
#include "platform/WorkerTask.h"

#include <memory>

namespace tovr {

// One command run through "/bin/zsh -l", framed: the shell prints a marker made new for the
// run before the command's answer and another, with the command's exit code, after it. What
// the user's start-up files print ("Agent pid 6237", a greeting, a trace, a job's late line)
// falls outside the frame, so it is never taken for the command's answer.
class LoginShellFrame {
public:
    LoginShellFrame(); // a fresh marker
    explicit LoginShellFrame(QByteArray marker) : marker_(std::move(marker)) {}

    // zsh text that runs `command` with tracing and verbose output off and its outputs on
    // pipes of its own, then prints each output framed, in one write: so nothing a start-up
    // file left running lands inside the frame. It neither exits nor returns and leaves no
    // variable set, so several can follow one another in one shell.
    QString questionScript(const QString& command) const;
    // "-lc", questionScript() and the exit, "zsh", then `command`.
    QStringList arguments(const QString& command) const;
    // The same for a command whose output is shown as it comes (an install): its lines pass
    // between the markers as it prints them, to be read with Lines.
    QStringList streamedArguments(const QString& command) const;
    const QByteArray& marker() const { return marker_; }

    // The marker and the command of a command line either of the two made; absent for any
    // other. For stand-ins of the shell, which run the command and frame its answer.
    struct Parsed {
        QByteArray marker;
        QString command;
    };
    static std::optional<Parsed> parse(const QStringList& arguments);

    // The command's own outputs and exit code, found by this frame's marker wherever they
    // are in either output; absent when the shell gave none (whyUnanswered() says why).
    std::optional<ProcessResult> answer(const RawProcessResult& raw) const;
    // Why `raw` holds no answer to `command`, as the user reads it.
    QString whyUnanswered(const RawProcessResult& raw, const QString& command) const;
    // Why the shell could not run `what` when a start-up file defines a function "builtin".
    static QString builtinReplaced(const QString& what);

    // The same for combined output read a line at a time.
    class Lines {
    public:
        explicit Lines(QByteArray marker) : marker_(std::move(marker)) {}
        // The part of `line` the command printed; absent when none of it is.
        std::optional<QString> take(const QString& line);
        bool started() const { return started_; }
        // The command's exit code, once its end marker came.
        std::optional<qint32> exitCode() const { return exitCode_; }
        // The shell did not run the command: a start-up file defines a function "builtin".
        bool builtinReplaced() const { return builtinReplaced_; }

    private:
        QByteArray marker_;
        bool started_ = false;
        bool builtinReplaced_ = false;
        std::optional<qint32> exitCode_;
    };

private:
    QByteArray marker_;
};

// Runs `command` in "/bin/zsh -l" to completion and gives what the command itself printed
// and its exit code, framed. Throws Error when the shell cannot start or gives no answer
// (saying why), and, without starting it, when a start-up file it would read (those of its
// environment's home or ZDOTDIR, then `startupFiles`) is not one a reader of ours would read:
// the sentence names the file. Cancelling `latch` ends the shell.
ProcessResult runInLoginShell(ProcessRunning& runner, const QString& command,
                              CancellableProcess* latch = nullptr,
                              const QStringList& startupFiles = {});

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

    // The free runInLoginShell() through `process`, so the login shell's PATH applies; the
    // start-up files the read traced are checked too, once it has ended.
    ProcessResult runInLoginShell(const QString& command,
                                  CancellableProcess* latch = nullptr) const;

    // The executables named `tool` that the login shell finds, in PATH order (`which -a`);
    // empty when there are none or the shell cannot start.
    QStringList pathEntries(const QString& tool) const;
    // The command pathEntries() asks the login shell.
    static QString pathEntriesCommand(const QString& tool);
};

} // namespace tovr
