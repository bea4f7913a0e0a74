/*
 * Drives ShellRunner, StreamedChild and the login-shell readers against real sh, zsh and bash
 * children and a recording fake runner, checking that a run gives its output lines then one
 * completion, that cancels end the child, and that nothing a login shell's start-up files print
 * passes for the answer. Each login-shell case builds a throwaway home with test::LiveHome, writes
 * start-up files into it, runs the read or a framed command, and checks the result within a time
 * bound. ReadCase tables pair such homes with a check, and LoginShellFrame's markers,
 * LoginShellBatch and ProbeRunner are checked both through ShellRunner and directly on raw output.
 */
#include "platform/ShellRunner.h"
#include "platform/CancellableProcess.h"
#include "platform/Concurrently.h"
#include "platform/Error.h"
#include "platform/LiveProcessRunner.h"
#include "platform/LoginShellBatch.h"
#include "platform/LoginShellRead.h"
#include "platform/ProbeRunner.h"
#include "platform/StreamedChild.h"
#include "platform/WorkerTask.h"
#include "services/LiveHome.h"
#include "support/FakeProcessRunner.h"
#include "support/SpinUntil.h"
#include "support/TaskRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <map>
#include <thread>

#include <unistd.h>

using namespace tovr;

namespace {

// shell.run hands every event to the callback before it returns, so the list is complete when
// passed back; the WorkerTask is fresh and never canceled.
QList<StreamEvent> runToEnd(const ShellRunner& shell, const QString& executable,
                            const QStringList& arguments) {
    QList<StreamEvent> events;
    WorkerTask task;
    shell.run(
        executable, arguments, [&events](StreamEvent e) { events << e; }, task);
    return events;
}

} // namespace

TEST(ShellRunner, LinesThenCompletedThenTheEnd) {
    // Stderr's line arrives as Output like stdout's, and the exit code comes only in the final
    // Completed.
    ShellRunner shell{std::make_shared<LiveProcessRunner>(), ToolLocationsSource::fixed({})};
    EXPECT_EQ(runToEnd(shell, "/bin/zsh", {"-c", "echo first; echo second"}),
              (QList<StreamEvent>{StreamEvent::output("first"), StreamEvent::output("second"),
                                  StreamEvent::completed(0)}));
    EXPECT_EQ(runToEnd(shell, "/bin/sh", {"-c", "echo oops >&2; exit 7"}),
              (QList<StreamEvent>{StreamEvent::output("oops"), StreamEvent::completed(7)}));
}

TEST(ShellRunner, AProgramThatCannotStartIsOneLineAndMinusOne) {
    ShellRunner shell{std::make_shared<LiveProcessRunner>(), ToolLocationsSource::fixed({})};
    // A start failure becomes one Output line naming the program and the system's error, then
    // Completed(-1).
    EXPECT_EQ(runToEnd(shell, "/no/zsh", {"-lc", "true"}),
              (QList<StreamEvent>{
                  StreamEvent::output("Failed to start /no/zsh: No such file or directory"),
                  StreamEvent::completed(-1)}));
}

TEST(ShellRunner, CancellingTheTaskEndsTheChild) {
    ShellRunner shell{std::make_shared<LiveProcessRunner>(), ToolLocationsSource::fixed({})};
    std::atomic<pid_t> pid = 0;
    // The first Output is the shell's pid, which stays the sleeping process's pid because exec
    // replaces the shell.
    test::TaskRun<StreamEvent> run([shell, &pid](const auto& sink, WorkerTask& task) {
        shell.run(
            "/bin/sh", {"-c", "echo $$; exec sleep 30"},
            [&](StreamEvent e) {
                if (const auto* line = e.as<StreamEvent::Output>(); line && !pid)
                    pid = line->text.toInt();
                sink(e);
            },
            task);
    });
    // Polls up to 500 × 10 ms = 5 s for the pid.
    for (int i = 0; i < 500 && !pid; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(pid, 0);
    run.cancel();
    // The run must not end as a clean exit, and kill(pid, 0) failing shows the sleep is gone.
    EXPECT_NE(run.wait().last(), StreamEvent::completed(0));
    EXPECT_NE(::kill(pid, 0), 0);
}

TEST(ShellRunner, RunsThroughTheInjectedRunnerAndAddsNothing) {
    auto fake = std::make_shared<test::FakeProcessRunner>();
    // The fake answers that command with a canned line; the single recorded call shows ShellRunner
    // passed it through streamed, with no environment of its own.
    fake->answerShell("brew --version", "Homebrew 4.3.1\n");
    ShellRunner shell{fake, ToolLocationsSource::fixed({})};
    EXPECT_EQ(
        runToEnd(shell, "/bin/zsh", {"-lc", "brew --version"}),
        (QList<StreamEvent>{StreamEvent::output("Homebrew 4.3.1"), StreamEvent::completed(0)}));
    ASSERT_EQ(fake->calls().size(), 1);
    EXPECT_FALSE(fake->calls()[0].environment.has_value());
    EXPECT_TRUE(fake->calls()[0].streamed);
}

TEST(StreamedChild, ACanceledLatchStartsNothingAndACancelEndsTheRunningChild) {
    LiveProcessRunner runner;
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    QStringList lines;
    const auto collect = [&](const QString& line) { lines << line; };

    // A latch canceled beforehand: no child starts, so no marker file appears, and the -1 exit
    // comes with startFailure false.
    CancellableProcess canceled;
    canceled.cancel();
    const auto none = StreamedChild::run(runner, "/bin/sh", {"-c", "touch '" + marker + "'"},
                                         std::nullopt, &canceled, collect);
    EXPECT_EQ(none.exitCode, -1);
    EXPECT_FALSE(none.startFailure);
    EXPECT_FALSE(QFile::exists(marker));

    CancellableProcess latch;
    // Cancels only once the marker exists, so the shell has already printed "up" and is heading
    // into the sleep.
    std::thread canceler([&] {
        while (!QFile::exists(marker))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        latch.cancel();
    });
    const auto ended = StreamedChild::run(runner, "/bin/sh",
                                          {"-c", "echo up; touch '" + marker + "'; exec sleep 30"},
                                          std::nullopt, &latch, collect);
    canceler.join();
    // The ended child reports SIGTERM, and the line printed before the cancel was delivered.
    EXPECT_EQ(ended.exitCode, SIGTERM);
    EXPECT_EQ(lines, QStringList{"up"});

    // A program that cannot start also gives -1, told apart from the canceled case by
    // startFailure.
    const auto missing =
        StreamedChild::run(runner, "/no/such/program", {}, std::nullopt, nullptr, collect);
    EXPECT_EQ(missing.exitCode, -1);
    EXPECT_TRUE(missing.startFailure);
}

namespace {

using namespace Qt::Literals::StringLiterals;
using std::chrono::milliseconds;

// Takes the pid text a start-up file wrote into the home and asks whether that process still
// exists.
bool processGone(const QByteArray& pidText) {
    return test::processGone(pidText.trimmed().toLongLong());
}

// A home's start-up files, the read of its login shell, and what must hold of the answer.
struct ReadCase {
    const char* name;
    // Start-up files keyed by path relative to the home; their subfolders are created before
    // writing.
    std::map<QString, QByteArray> files;
    std::function<void(const ToolLocations&, const test::LiveHome&)> check;
    milliseconds limit{5000};
    bool cancel = false; // canceled once the start-up files wrote "pid"
    QString shell = u"/bin/zsh"_s;
    QString needs = {}; // a program the case is about; skipped where it is not installed
};

// Checks the read was answered and that codexHome resolves to the given folder inside the home.
std::function<void(const ToolLocations&, const test::LiveHome&)> codexIn(const QString& folder) {
    return [folder](const ToolLocations& l, const test::LiveHome& h) {
        EXPECT_FALSE(l.unanswered);
        EXPECT_EQ(l.codexHome(h.path()), h.file(folder));
    };
}

// Answered without ~/.zshrc: what ~/.zprofile set, and a writer into the tools' folders
// says what is unknown and how to add the guard.
std::function<void(const ToolLocations&, const test::LiveHome&)> readInPart(const QString& folder) {
    // Reuses codexIn, so what ~/.zprofile exported must still come through.
    return [folder](const ToolLocations& l, const test::LiveHome& h) {
        codexIn(folder)(l, h);
        EXPECT_TRUE(l.partial);
        EXPECT_TRUE(l.untoldFolders().contains(u"|| exec tmux"_s));
    };
}

// Where zsh reads ~/.zprofile and ~/.zshrc, as paths in the home, or "<untold>".
std::function<void(const ToolLocations&, const test::LiveHome&)> reads(const QString& zprofile,
                                                                       const QString& zshrc) {
    // Expected values starting with '<' are compared as they stand, others are resolved inside the
    // home first, and a start-up file the read cannot name reads as "<untold>".
    return [=](const ToolLocations& l, const test::LiveHome& h) {
        for (const auto& [name, expected] :
             {std::pair{u".zprofile"_s, zprofile}, {u".zshrc"_s, zshrc}})
            EXPECT_EQ(l.startupFile(h.path(), name).value_or(u"<untold>"_s),
                      expected.startsWith(u'<') ? expected : h.file(expected));
    };
}

// What the start-up files print never passes for the answer.
QList<ReadCase> whatFilesPrint() {
    // Initializers follow ReadCase's field order: name, files, check, then limit, cancel, shell
    // and needs. In the long-output case 4194000 x characters come first and BIG is padded to
    // 5000000 y characters, so the export record cannot fit in what is kept and the read must stay
    // unanswered instead of taking a piece of it.
    return {
        {"an odd byte beside the export",
         {{u".zshenv"_s, "printf 'Gr\\374\\337 Gott\\n'; printf '\\374\\n' >&2\n"
                         "export CODEX_HOME=$HOME/cx\n"}},
         codexIn(u"cx"_s)},
        {"an answer astride the dropped middle of a long output",
         {{u".zshenv"_s, "head -c 4194000 /dev/zero | tr '\\0' x\n"
                         "export BIG=${(l:5000000::y:)} CODEX_HOME=$HOME/cx\n"}},
         [](const ToolLocations& l, const test::LiveHome&) { EXPECT_TRUE(l.unanswered); }},
        {"a marker and a record printed by a start-up file, before the answer or after it",
         {{u".zshenv"_s, "printf '\\0tovr-tool-locations\\0CODEX_HOME=/evil\\0"
                         "tovr-tool-locations\\0'\nprint -rN -- tovr-tool-locations "
                         "CODEX_HOME=/evil\n"},
          {u".zlogout"_s, "print -rn -- $'\\0'CODEX_HOME=/evil$'\\0'\n"}},
         codexIn(u".codex"_s)},
        {"what the tools would not see or could not use counts as unset",
         {{u".zshrc"_s, "CODEX_HOME=$HOME/cx\nexport CLAUDE_CONFIG_DIR=cl GIT_CONFIG_GLOBAL=\n"}},
         [](const ToolLocations& l, const test::LiveHome& h) {
             // A CODEX_HOME never exported and a relative CLAUDE_CONFIG_DIR leave the default
             // locations in the home, and an empty GIT_CONFIG_GLOBAL is reported as unset.
             EXPECT_EQ(l.codexHome(h.path()), h.file(u".codex"_s));
             EXPECT_EQ(l.claudeJson(h.path()), h.file(u".claude.json"_s));
             EXPECT_EQ(l.variable(u"GIT_CONFIG_GLOBAL"_s), std::nullopt);
         }},
        {"print, builtin and the options redefined",
         {{u".zshrc"_s, "print() { echo hijacked; }\nalias builtin=true for=true\n"
                        "setopt kshArrays shwordsplit\nexport CODEX_HOME=\"$HOME/c x\"\n"}},
         codexIn(u"c x"_s)},
        {"exports in ~/.zshrc count, as in the Terminal",
         {{u".zshrc"_s, "export GH_CONFIG_DIR=$HOME/gh CLAUDE_CONFIG_DIR=$HOME/cl\n"
                        "export PATH=$HOME/tools:$PATH\n"}},
         [](const ToolLocations& l, const test::LiveHome& h) {
             EXPECT_EQ(l.environment.value(u"GH_CONFIG_DIR"_s), h.file(u"gh"_s));
             EXPECT_EQ(l.claudeConfigDir(h.path()), h.file(u"cl"_s));
             // The new entry must come first in PATH, where the export prepended it.
             EXPECT_TRUE(l.environment.value(u"PATH"_s).startsWith(h.file(u"tools:"_s)));
         }},
        {"ZDOTDIR exported in ~/.zprofile moves only what zsh reads after it",
         {{u".zprofile"_s, "export ZDOTDIR=$HOME/zd\n"}, {u"zd/.zshrc"_s, ""}},
         reads(u".zprofile"_s, u"zd/.zshrc"_s)},
        {"a ZDOTDIR quoted with its ~ after ~/.zprofile",
         {{u".zprofile"_s, "export ZDOTDIR=\"~/zsh\"\n"}},
         reads(u".zprofile"_s, u"<untold>"_s)},
        {"a relative ZDOTDIR in ~/.zshenv",
         {{u".zshenv"_s, "export ZDOTDIR=zsh\n"}},
         reads(u"<untold>"_s, u"<untold>"_s)},
        {"a .zshrc that ~/.zprofile sources is not the one zsh reads",
         {{u".zprofile"_s, "source $HOME/elsewhere/.zshrc\n"},
          {u"elsewhere/.zshrc"_s, ""},
          {u"zd/.zlogin"_s, ""},
          {u".zshrc"_s, "export ZDOTDIR=$HOME/zd\n"}},
         reads(u".zprofile"_s, u".zshrc"_s)},
        {"a bash login shell reads ~/.bash_profile",
         {{u".bash_profile"_s, "export CODEX_HOME=$HOME/cx\n"}},
         [](const ToolLocations& l, const test::LiveHome& h) {
             // A bash login shell reads ~/.bash_profile and is named bash, not taken for zsh.
             EXPECT_EQ(l.codexHome(h.path()), h.file(u"cx"_s));
             EXPECT_EQ(l.loginShellName(), u"bash"_s);
             EXPECT_FALSE(l.loginShellIsZsh());
         },
         milliseconds(5000),
         false,
         u"/bin/bash"_s},
        // Common on Macs that kept bash: every new terminal is the zsh it hands over to.
        {"a bash login shell whose ~/.bash_profile runs exec zsh is read as that zsh",
         {{u".bash_profile"_s, "exec zsh -l\n"}, {u".zprofile"_s, "export CODEX_HOME=$HOME/cx\n"}},
         [](const ToolLocations& l, const test::LiveHome& h) {
             // The value came from ~/.zprofile, so the read followed bash's exec into zsh, which
             // then counts as the login shell.
             codexIn(u"cx"_s)(l, h);
             EXPECT_TRUE(l.loginShellIsZsh());
         },
         milliseconds(5000),
         false,
         u"/bin/bash"_s},
        {"a ~/.bash_profile that runs a zsh by its path is read as that zsh",
         {{u".bash_profile"_s, "exec /usr/bin/zsh -l\n"},
          {u".zprofile"_s, "export CODEX_HOME=$HOME/cx\n"}},
         [](const ToolLocations& l, const test::LiveHome& h) {
             codexIn(u"cx"_s)(l, h);
             // loginShell reports the zsh that ~/.bash_profile exec'd by path, not /bin/bash;
             // needs skips the case where that zsh is missing.
             EXPECT_EQ(l.loginShell, u"/usr/bin/zsh"_s);
         },
         milliseconds(5000),
         false,
         u"/bin/bash"_s,
         u"/usr/bin/zsh"_s},
        {"the same, with the guard: bash's exports and zsh's",
         {{u".bash_profile"_s, "export CLAUDE_CONFIG_DIR=$HOME/cl\n"
                               "[ -n \"$TOVR_RESOLVING_ENVIRONMENT\" ] || exec /bin/zsh\n"},
          {u".zprofile"_s, "export CODEX_HOME=$HOME/cx\n"}},
         [](const ToolLocations& l, const test::LiveHome& h) {
             // The guard skips the exec while the read runs, yet both bash's export and the one
             // from ~/.zprofile arrive, and the shell still counts as zsh.
             codexIn(u"cx"_s)(l, h);
             EXPECT_EQ(l.claudeConfigDir(h.path()), h.file(u"cl"_s));
             EXPECT_TRUE(l.loginShellIsZsh());
         },
         milliseconds(5000),
         false,
         u"/bin/bash"_s},
        {"a ~/.bash_profile that hands the terminal to another program is named",
         {{u".bash_profile"_s, "exec true\n"}},
         [](const ToolLocations& l, const test::LiveHome&) {
             // exec true ends the shell without an answer, and the advice then names
             // ~/.bash_profile.
             EXPECT_TRUE(l.unanswered);
             EXPECT_EQ(l.loginShellName(), u"bash"_s);
             EXPECT_TRUE(l.silenceAdvice().contains(u"If ~/.bash_profile starts"_s));
         },
         milliseconds(5000),
         false,
         u"/bin/bash"_s},
        {"a dash login shell reads ~/.profile, as bash and sh do",
         {{u".profile"_s, "export CODEX_HOME=$HOME/cx\n"}},
         codexIn(u"cx"_s),
         milliseconds(5000),
         false,
         u"/bin/dash"_s,
         u"/bin/dash"_s},
        {"a fish login shell reads its own files, then zsh's",
         {{u".config/fish/config.fish"_s,
           "status is-interactive; and set -gx CODEX_HOME $HOME/cx\n"},
          {u".zprofile"_s, "export CLAUDE_CONFIG_DIR=$HOME/cl\n"}},
         [](const ToolLocations& l, const test::LiveHome& h) {
             // Both the fish export and the one from ~/.zprofile arrive, and the shell is still
             // named fish.
             EXPECT_EQ(l.codexHome(h.path()), h.file(u"cx"_s));
             EXPECT_EQ(l.claudeConfigDir(h.path()), h.file(u"cl"_s));
             EXPECT_EQ(l.loginShellName(), u"fish"_s);
         },
         milliseconds(5000),
         false,
         u"/usr/bin/fish"_s,
         u"/usr/bin/fish"_s},
        {"a login shell whose syntax the read does not speak is stood in for by zsh",
         {{u".zshrc"_s, "export CODEX_HOME=$HOME/cx\n"}},
         [](const ToolLocations& l, const test::LiveHome& h) {
             // The nu path need not exist, since needs is empty; zsh reads ~/.zshrc in its place
             // while the name reported stays nu.
             EXPECT_EQ(l.codexHome(h.path()), h.file(u"cx"_s));
             EXPECT_EQ(l.loginShellName(), u"nu"_s);
         },
         milliseconds(5000),
         false,
         u"/nowhere/bin/nu"_s},
        // Without a terminal tmux ends at once, and fish reads its empty input and ends.
        {"a ~/.zshrc that hands the terminal to tmux is read again without it, in part",
         {{u".zprofile"_s, "export CODEX_HOME=$HOME/cx\n"}, {u".zshrc"_s, "exec tmux\n"}},
         readInPart(u"cx"_s),
         milliseconds(5000),
         false,
         u"/bin/zsh"_s,
         u"/usr/bin/tmux"_s},
        {"a ~/.zshrc that hands the terminal to fish",
         {{u".zprofile"_s, "export CODEX_HOME=$HOME/cx\n"}, {u".zshrc"_s, "exec fish\n"}},
         readInPart(u"cx"_s),
         milliseconds(5000),
         false,
         u"/bin/zsh"_s,
         u"/usr/bin/fish"_s},
        {"a ~/.zshrc that skips tmux while the read asks",
         {{u".zshrc"_s, "[[ -n $TOVR_RESOLVING_ENVIRONMENT ]] || exec tmux\n"
                        "export CODEX_HOME=$HOME/cx\n"}},
         [](const ToolLocations& l, const test::LiveHome& h) {
             // The guard lets ~/.zshrc finish, so the read is whole rather than partial, and the
             // guard's own variable stays out of the reported environment.
             EXPECT_EQ(l.codexHome(h.path()), h.file(u"cx"_s));
             EXPECT_FALSE(l.partial);
             EXPECT_FALSE(l.environment.contains(u"TOVR_RESOLVING_ENVIRONMENT"_s));
         },
         milliseconds(5000),
         false,
         u"/bin/zsh"_s,
         u"/usr/bin/tmux"_s},
    };
}

// A shell that does not answer in time is ended with all it started, and the read says
// why and names no start-up file but the ~/.zprofile that ~/.zshenv alone points to.
QList<ReadCase> howLongFilesTake() {
    // Each check expects no answer for the given reason, the default location, the given
    // ~/.zprofile with ~/.zshrc untold, and that the process whose pid a start-up file wrote is
    // gone.
    const auto unansweredAs = [](ToolLocations::Silence why, const QString& zprofile) {
        return [=](const ToolLocations& l, const test::LiveHome& h) {
            EXPECT_TRUE(l.unanswered);
            EXPECT_EQ(l.silence, why);
            EXPECT_EQ(l.codexHome(h.path()), h.file(u".codex"_s));
            reads(zprofile, u"<untold>"_s)(l, h);
            EXPECT_TRUE(processGone(h.read(u"pid"_s))) << "what the start-up file started lives on";
        };
    };
    const auto unanswered = unansweredAs(ToolLocations::Silence::tookTooLong, u"<untold>"_s);
    // Starts a 20 s sleep, records its pid in the home and waits on it, so the shell hangs while
    // the sleep holds its output.
    const QByteArray sleeps = "sleep 20 & print $! > $HOME/pid; wait\n";
    // The cancel case gets a 20 s limit, so finishing within the 4 s bound below shows the cancel
    // ended it; the loop ignoring TERM and HUP sits in ~/.zshrc, so ~/.zprofile was already read
    // and is named.
    return {
        {"a start-up file that sleeps", {{u".zshenv"_s, sleeps}}, unanswered, milliseconds(300)},
        {"one that never ends and ignores the end",
         {{u".zshrc"_s, "trap '' TERM HUP; print $$ > $HOME/pid; while :; do :; done\n"}},
         unansweredAs(ToolLocations::Silence::tookTooLong, u".zprofile"_s),
         milliseconds(300)},
        {"a shell that ends before it answers",
         {{u".zshenv"_s,
           "print $$ > $HOME/pid; print -rn -- $'\\0'CODEX_HOME=/evil$'\\0'; exit\n"}},
         unansweredAs(ToolLocations::Silence::endedEarly, u"<untold>"_s)},
        {"a slow ~/.zshrc, with ZDOTDIR and CODEX_HOME in ~/.zshenv",
         {{u".zshenv"_s, "ZDOTDIR=$HOME/zd\nexport CODEX_HOME=$HOME/cx\n"},
          {u"zd/.zshrc"_s, sleeps}},
         unansweredAs(ToolLocations::Silence::tookTooLong, u"zd/.zprofile"_s),
         milliseconds(1000)},
        {"a read canceled", {{u".zshenv"_s, sleeps}}, unanswered, milliseconds(20000), true},
        {"a background child holding the output of a shell that answered",
         {{u".zshrc"_s, "sleep 30 & print $! > $HOME/pid\nexport CODEX_HOME=$HOME/cx\n"}},
         [](const ToolLocations& l, const test::LiveHome& h) {
             // A shell that answered is accepted even while its background sleep holds the output,
             // and that sleep is ended afterwards.
             EXPECT_EQ(l.codexHome(h.path()), h.file(u"cx"_s));
             EXPECT_TRUE(processGone(h.read(u"pid"_s)));
         }},
    };
}

} // namespace

// The login shell's answer, read from real zsh and bash: only what it exports after the
// read's own marker counts, and it comes within the read's time limit or not at all.
TEST(LoginShellRead, TakesWhatTheShellExportsAndNothingItsFilesPrintOrHold) {
    if (!QFile::exists(u"/bin/zsh"_s) || !QFile::exists(u"/bin/bash"_s))
        GTEST_SKIP() << "zsh or bash is not installed";
    for (const ReadCase& c : whatFilesPrint() + howLongFilesTake()) {
        SCOPED_TRACE(c.name);
        // When a case's needed program is missing, the case is reported as skipped and the rest
        // still run.
        if (!c.needs.isEmpty() && !QFile::exists(c.needs)) {
            std::cerr << "[  SKIPPED ] " << c.name << ": " << c.needs.toStdString()
                      << " is not installed\n";
            continue;
        }
        test::LiveHome home;
        for (const auto& [name, text] : c.files) {
            // Creates the file's parent folder first, since names like zd/.zshrc sit in
            // subfolders.
            QDir(home.path()).mkpath(QFileInfo(home.file(name)).path());
            home.put(name, text);
        }
        const auto started = std::chrono::steady_clock::now();
        const LoginShellRead read{c.shell, c.limit};
        ToolLocations locations;
        // The canceled case runs on a worker through ToolLocationsSource, waits until the start-up
        // file has written pid (read gives "<missing>" until then), cancels, then collects what
        // the source ends with.
        if (c.cancel) {
            const ToolLocationsSource source(
                [&](WorkerTask& task) { return read.run(*LoginShellRead::runner(), &task); });
            source.start();
            while (home.read(u"pid"_s) == "<missing>")
                std::this_thread::sleep_for(milliseconds(10));
            source.cancel();
            locations = source.get();
        } else {
            locations = read.run(*LoginShellRead::runner());
        }
        // The 4 s bound holds for every case, including the one whose limit is 20 s.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
        c.check(locations, home);
    }
    // A start-up file that would hold the shell, never end or fill its memory (where ~/.zshenv
    // moves them too) is refused, named, before the read or a framed command starts a shell.
    using Odd = test::LiveHome::Odd;
    // Each round puts a pipe, a device or a huge file where ~/.zprofile is read, or where ZDOTDIR
    // in ~/.zshenv moves it.
    for (const auto& [name, odd] : {std::pair{u".zprofile"_s, Odd::pipe},
                                    {u".zprofile"_s, Odd::device},
                                    {u".zprofile"_s, Odd::huge},
                                    {u"zd/.zprofile"_s, Odd::pipe}}) {
        SCOPED_TRACE(name.toStdString() + ' ' + std::to_string(int(odd)));
        test::LiveHome home;
        QDir(home.path()).mkpath(u"zd"_s);
        home.put(u".zshenv"_s, name.startsWith(u"zd/") ? "ZDOTDIR=$HOME/zd\n" : "");
        home.putOdd(name, odd);
        const auto started = std::chrono::steady_clock::now();
        const ToolLocations locations =
            LoginShellRead{u"/bin/zsh"_s, std::chrono::milliseconds(2000)}.run(
                *LoginShellRead::runner());
        // The read names the file in unreadShell with text of the form "~/.zprofile is …".
        EXPECT_TRUE(locations.unreadShell().contains(u"~/"_s + name + u" is "_s))
            << locations.unreadShell().toStdString();
        // A ShellRunner given those locations must refuse with an Error of the same wording; the
        // 500 ms bound, well under the ProbeRunner's 2 s, shows no shell was waited on.
        const ShellRunner shell{std::make_shared<ProbeRunner>(std::make_shared<LiveProcessRunner>(),
                                                              std::chrono::milliseconds(2000)),
                                ToolLocationsSource::fixed(locations)};
        try {
            shell.runInLoginShell(u"true"_s);
            ADD_FAILURE() << "the shell ran";
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().startsWith(u"~/"_s + name + u" is "_s))
                << e.description().toStdString();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    }
    // A start-up file that learned one read's marker cannot forge the next one's answer.
    test::FakeProcessRunner recorded;
    // Two reads recorded by the fake must differ in their arguments, so each read uses a new
    // marker.
    LoginShellRead{}.run(recorded);
    LoginShellRead{}.run(recorded);
    const auto calls = recorded.calls();
    ASSERT_GE(calls.size(), 2);
    EXPECT_NE(calls.first().arguments, calls.last().arguments);
}

// What the start-up files print, on either output, with or without a line end, before the
// command, while it runs or at logout, traced or echoed, never passes for the command's
// answer, read whole or a line at a time, and an answer sent to the other output or after a
// huge banner is still found; a shell that gives none says why. Real zsh.
TEST(LoginShellFrame, TheAnswerIsOnlyWhatTheCommandPrinted) {
    if (!QFile::exists(u"/bin/zsh"_s))
        GTEST_SKIP() << "zsh is not installed";
    // A script that exits 0, installed as bin/claude in each home; onPath prepends the home's bin
    // to PATH so pathEntries finds it there.
    const QByteArray tool = "#!/bin/sh\nexit 0\n";
    const QByteArray onPath = "export PATH=$HOME/bin:$PATH\n";
    const QString claude = ShellRunner::pathEntriesCommand(u"claude"_s);
    // Exits 1 after printing one to stdout and two to stderr, the answer every home must give back
    // unchanged.
    const QString both = u"print -r -- one; print -r -- two >&2; false"_s;
    // What the answer's command runs `first`: a file it reads (echoed by a verbose shell), a
    // wait while a job ~/.zprofile started for it prints.
    const struct {
        std::map<QString, QByteArray> files;
        QString first;
    } homes[] = {
        {{{u".zprofile"_s, "print 'Agent pid 6237'\n" + onPath}}, {}},
        {{{u".zshenv"_s, "read -r answer; printf 'Welcome back'; printf '\\e[1;32mHi\\e[0m' >&2\n"},
          {u".zprofile"_s, onPath},
          {u".zlogout"_s, "print Bye; print Bye >&2\n"}},
         {}},
        {{{u".zprofile"_s, onPath + "alias builtin=false eval=false set=false exit=false\n"
                                    "setopt errexit\n"}},
         {}},
        {{{u".zprofile"_s, onPath + "setopt xtrace\n"}}, {}},
        {{{u".zprofile"_s, onPath + "setopt verbose\n"}, {u".quiet"_s, ":\n"}}, u". ~/.quiet; "_s},
        {{{u".zprofile"_s, onPath + "[[ $1 == *told* ]] && (sleep 0.2; print 'Update available!'; "
                                    "print late >&2; : >~/told) &\n"}},
         u"while [[ ! -e ~/told ]]; do sleep 0.05; done; rm ~/told; "_s},
        {{{u".zprofile"_s, onPath + "exec 1>&2\n"}}, {}},
        {{{u".zprofile"_s, onPath + "head -c 9437184 /dev/zero | tr '\\0' x\n"}}, {}},
    };
    // Each home adds a disturbance: a banner; a read of stdin with banners on both outputs and at
    // logout; builtins aliased away under errexit; xtrace; verbose with a sourced file; a job that
    // prints after the answer; stdout sent to stderr; a 9437184-byte (9 MiB) banner.
    for (const auto& [files, first] : homes) {
        for (const auto& [name, text] : files)
            SCOPED_TRACE((name + u": "_s).toStdString() + text.left(60).toStdString());
        test::LiveHome home;
        QDir(home.path()).mkpath(u"bin"_s);
        // Owner read and execute, so the PATH search can run this file.
        home.put(u"bin/claude"_s, tool);
        QFile::setPermissions(home.file(u"bin/claude"_s),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        for (const auto& [name, text] : files)
            home.put(name, text);
        const ShellRunner shell{std::make_shared<LiveProcessRunner>(),
                                ToolLocationsSource::fixed({})};
        // pathEntries reports just the home's script, nothing a banner printed.
        EXPECT_EQ(shell.pathEntries(u"claude"_s), QStringList{home.file(u"bin/claude"_s)});
        EXPECT_EQ(shell.runInLoginShell(first + both), (ProcessResult{1, u"one\n"_s, u"two\n"_s}));

        const LoginShellFrame frame;
        // Lines filters the streamed output by the frame's marker: take returns a line only when
        // the command printed it, and exitCode gives the exit recorded in the frame.
        LoginShellFrame::Lines lines(frame.marker());
        QStringList shown;
        const auto outcome = StreamedChild::run(
            *shell.process, u"/bin/zsh"_s,
            frame.streamedArguments(u"print one; print -n two >&2; /bin/sh -c 'exit 4'"_s),
            std::nullopt, nullptr, [&](const QString& line) {
                if (const auto own = lines.take(line))
                    shown << *own;
            });
        // The child's exit and the framed exit both carry the 4 from the inner sh, and the
        // unterminated "two" on stderr still comes out as a line.
        EXPECT_EQ(outcome.exitCode, 4);
        EXPECT_EQ(shown, (QStringList{u"one"_s, u"two"_s}));
        EXPECT_EQ(lines.exitCode(), 4);

        // The same questions asked of one shell together get the same answers.
        home.put(u".zlogin"_s, "print -rn -- . >>$HOME/shells\n");
        const ShellRunner batched{LoginShellBatch::over(shell.process, {claude, both}),
                                  ToolLocationsSource::fixed({})};
        EXPECT_EQ(batched.pathEntries(u"claude"_s), QStringList{home.file(u"bin/claude"_s)});
        EXPECT_EQ(batched.runInLoginShell(both), (ProcessResult{1, u"one\n"_s, u"two\n"_s}));
        EXPECT_EQ(home.read(u"shells"_s), ".");
    }
    // A shell that gives no answer says why, and never runs the command in the wrong way.
    const QString asked = u"print -r -- ok"_s;
    // Profiles that yield no answer, each with the exact reason expected: exiting after printing a
    // forged path, replacing builtin, and sending stdout to /dev/null.
    const std::pair<QByteArray, QString> silent[] = {
        {"print -r -- /evil/claude; exit 0\n",
         u"Your login shell gave no answer to print -r -- ok: a start-up file (~/.zshenv or "
         "~/.zprofile) ends it, starts another program in its place, or sends all of its "
         "output elsewhere."_s},
        {"builtin() { print -r -- /evil/claude; }\n", LoginShellFrame::builtinReplaced(asked)},
        {"exec 1>/dev/null\n", u"Your login shell ran print -r -- ok, but a start-up file "
                               "(~/.zshenv or ~/.zprofile) sends its output elsewhere (an exec "
                               ">… line), so the answer was lost."_s},
    };
    for (const auto& [zprofile, why] : silent) {
        SCOPED_TRACE(zprofile.toStdString());
        test::LiveHome ending;
        ending.put(u".zprofile"_s, zprofile);
        const ShellRunner shell{std::make_shared<LiveProcessRunner>(),
                                ToolLocationsSource::fixed({})};
        try {
            shell.runInLoginShell(asked);
            ADD_FAILURE() << "answered";
        } catch (const Error& e) {
            EXPECT_EQ(e.description(), why);
        }
        // The forged path the profile printed must never be reported as an entry.
        EXPECT_TRUE(shell.pathEntries(u"claude"_s).isEmpty());
        const LoginShellFrame frame;
        LoginShellFrame::Lines lines(frame.marker());
        // Streamed through the frame, no line from these shells may pass as the command's own, and
        // only the replaced builtin is detected as such.
        StreamedChild::run(
            *shell.process, u"/bin/zsh"_s, frame.streamedArguments(asked), std::nullopt, nullptr,
            [&](const QString& line) { EXPECT_FALSE(lines.take(line)) << line.toStdString(); });
        EXPECT_EQ(lines.builtinReplaced(), zprofile.startsWith("builtin"));
    }

    // Several answers in one output are each found by their own marker; a frame that spans
    // the dropped middle of a long output, or that another marker closes, is no answer.
    const LoginShellFrame one, two;
    // A frame is the marker and tag on their own line, the text, then the marker and tag with ":3"
    // as the exit code; here /1 tags stdout and /2 stderr.
    const auto framed = [](const LoginShellFrame& f, const char* tag, const char* text) {
        return f.marker() + tag + '\n' + text + f.marker() + tag + ":3\n";
    };
    // Stdout holds two's frame after a banner, then one's; stderr holds one's empty frame, two's,
    // then a logout line. Each frame yields only its own text and exit 3.
    RawProcessResult raw{0, "banner" + framed(two, "/1", "b\n") + framed(one, "/1", "a\n"),
                         framed(one, "/2", "") + framed(two, "/2", "e\n") + "Bye\n"};
    EXPECT_EQ(one.answer(raw), (ProcessResult{3, u"a\n"_s, {}}));
    EXPECT_EQ(two.answer(raw), (ProcessResult{3, u"b\n"_s, u"e\n"_s}));
    // "banner" is 6 bytes, so a gap at offset 8 falls inside two's stdout frame: that answer is
    // lost, while one's later frame is still found.
    raw.stdoutGap = 8;
    EXPECT_EQ(two.answer(raw), std::nullopt);
    EXPECT_EQ(one.answer(raw), (ProcessResult{3, u"a\n"_s, {}}));
    // One's closing marker is swapped for two's, so one's frame is never closed by its own marker
    // and gives no answer; with the gap of 8 still set, whyUnanswered blames the part not kept.
    raw.stdout_ = framed(one, "/1", "a\n").replace(one.marker() + "/1:", two.marker() + "/1:");
    raw.stderr_.clear();
    EXPECT_EQ(one.answer(raw), std::nullopt);
    EXPECT_EQ(one.whyUnanswered(raw, asked),
              u"Your login shell printed more than the 8 MiB kept of its output, and its answer "
              "to print -r -- ok was in the part not kept."_s);

    test::LiveHome ending;
    // A ~/.zprofile that prints a forged path and exits, now asked through a batch.
    ending.put(u".zprofile"_s, "print -r -- /evil/claude; exit 0\n");
    {
        // The same, asked together with another question of one shell.
        const ShellRunner shell{
            LoginShellBatch::over(std::make_shared<LiveProcessRunner>(), {claude, asked}),
            ToolLocationsSource::fixed({})};
        EXPECT_THROW(shell.runInLoginShell(asked), Error);
        EXPECT_TRUE(shell.pathEntries(u"claude"_s).isEmpty());
    }

    // Asked together, a question that hangs costs the others nothing: they answer at once, it
    // ends at its bound, named, and its shell with it; one that exits ends only itself.
    test::LiveHome busy;
    // The pid suffix makes this command line unique to this process, so the ps count at the end
    // sees only its own sleep; sleep reads it as a number just over 30 s.
    const QString hangs = u"sleep 30."_s + QString::number(::getpid());
    const QString exits = u"print -r -- gone; exit 3"_s;
    // Three questions share one batched login shell, each bounded at 2500 ms by the ProbeRunner.
    const auto bounded = std::make_shared<ProbeRunner>(
        LoginShellBatch::over(std::make_shared<LiveProcessRunner>(), {hangs, both, exits}),
        std::chrono::milliseconds(2500));
    const auto start = std::chrono::steady_clock::now();
    // The three run at once: the hanging one throws at its bound, the answered one returns within
    // 1500 ms, and the exiting one throws for itself alone.
    const auto [hung, answered, exited] = concurrently(
        [&] {
            EXPECT_THROW(runInLoginShell(*bounded, hangs), Error);
            return true;
        },
        [&] {
            const ProcessResult result = runInLoginShell(*bounded, both);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
            return result;
        },
        [&] {
            EXPECT_THROW(runInLoginShell(*bounded, exits), Error);
            return true;
        });
    EXPECT_EQ(answered, (ProcessResult{1, u"one\n"_s, u"two\n"_s}));
    // Only the hung question is reported unanswered, named by its first word.
    EXPECT_EQ(bounded->unanswered(), QStringList{u"sleep"_s});
    // Waits until no process has the hung command as its whole argument line, showing the shell's
    // child was ended too.
    EXPECT_TRUE(test::spinUntil([&] {
        return LiveProcessRunner()
                   .run(u"/bin/sh"_s, {u"-c"_s, u"ps -eo args | grep -cx '"_s + hangs + u"'"_s})
                   .stdout_.trimmed() == u"0"_s;
    }));
}
