#pragma once

#include "platform/LiveFileSystem.h"
#include "platform/LiveProcessRunner.h"
#include "platform/LoginShellRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tovr::test {

// A temporary home folder on the real file system. HOME points at it for the test's
// lifetime, so LiveFileSystem and every child that inherits the environment use it; the
// variables that move the tools' files elsewhere are unset meanwhile.
class LiveHome {
public:
    LiveHome() : savedHome_(qgetenv("HOME")), savedPath_(qgetenv("PATH")) {
        EXPECT_TRUE(dir_.isValid());
        qputenv("HOME", QFile::encodeName(path()));
        for (const char* name : kMoved) {
            if (qEnvironmentVariableIsSet(name))
                savedMoved_.emplace_back(name, qgetenv(name));
            qunsetenv(name);
        }
    }
    ~LiveHome() {
        qputenv("HOME", savedHome_);
        qputenv("PATH", savedPath_);
        for (const char* name : kMoved)
            qunsetenv(name);
        for (const auto& [name, value] : savedMoved_)
            qputenv(name, value);
    }
    LiveHome(const LiveHome&) = delete;
    LiveHome& operator=(const LiveHome&) = delete;

    QString path() const { return QDir(dir_.path()).canonicalPath(); }
    QString file(const QString& name) const { return path() + u'/' + name; }
    std::shared_ptr<LiveFileSystem> fs() const { return std::make_shared<LiveFileSystem>(); }

    QByteArray read(const QString& name) const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void put(const QString& name, const QByteArray& bytes) const {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // `name` made into what no start-up file may be: a named pipe (its open waits for a
    // writer), a link to an endless device, or a sparse file of 2 GB.
    enum class Odd { pipe, device, huge };
    void putOdd(const QString& name, Odd kind) const {
        const QByteArray host = QFile::encodeName(file(name));
        QFile::remove(file(name));
        QFile huge(file(name));
        ASSERT_TRUE(kind == Odd::pipe ? ::mkfifo(host.constData(), 0644) == 0
                    : kind == Odd::device
                        ? ::symlink("/dev/zero", host.constData()) == 0
                        : huge.open(QIODevice::WriteOnly) && huge.resize(qint64(2) << 30));
    }

    // A small, fixed environment for children: this home, `extraPath` before the system's
    // own folders, nothing inherited.
    ProcessEnvironment environment(const QString& extraPath = {}) const {
        const QString system = QStringLiteral("/usr/bin:/bin");
        return {{QStringLiteral("HOME"), path()},
                {QStringLiteral("PATH"), extraPath.isEmpty() ? system : extraPath + u':' + system},
                {QStringLiteral("LANG"), QStringLiteral("C.UTF-8")}};
    }

    // Inherited PATH for the test's lifetime: `extraPath` before the system's own folders.
    void usePath(const QString& extraPath) const {
        qputenv("PATH", QFile::encodeName(environment(extraPath).value(QStringLiteral("PATH"))));
    }

    // Runs `script` in a fresh zsh ("-lc", or "-ilc" when the ~/.zshrc lines matter) with
    // standard input from /dev/null; returns what it printed.
    ProcessResult zsh(const QString& script, bool interactive,
                      const QString& extraPath = {}) const {
        LiveProcessRunner runner;
        return runner.run(QStringLiteral("/bin/zsh"),
                          {interactive ? QStringLiteral("-ilc") : QStringLiteral("-lc"), script},
                          environment(extraPath));
    }

    // What the engine reads through the user's login shell, started from this home.
    ToolLocations loginShell(const QString& shell = QStringLiteral("/bin/zsh")) const {
        return LoginShellRead{shell}.run(*LoginShellRead::runner());
    }

private:
    static constexpr const char* kMoved[] = {"XDG_CONFIG_HOME", "GIT_CONFIG_GLOBAL", "CODEX_HOME",
                                             "CLAUDE_CONFIG_DIR", "ZDOTDIR"};

    QTemporaryDir dir_;
    QByteArray savedHome_;
    QByteArray savedPath_;
    std::vector<std::pair<const char*, QByteArray>> savedMoved_;
};

// How many processes ps shows with `columns` that match `pattern` (an extended regular
// expression): `^sleep 97\.123$`, a sleep of a length no other run uses.
inline int processesRunning(const QString& pattern,
                            const QString& columns = QStringLiteral("args=")) {
    return LiveProcessRunner()
        .run(QStringLiteral("/bin/sh"),
             {QStringLiteral("-c"),
              QStringLiteral("ps -eo %1 | grep -cE -- '%2'").arg(columns, pattern)})
        .stdout_.trimmed()
        .toInt();
}

// What a user's start-up file commonly starts and leaves running: an ssh agent (at a socket in
// this home, so that only this run's are counted) and jobs of `sleep` (which keep the output
// open, or with nohup do not), the sleep's length being this run's own.
inline QByteArray startupJobs(const QByteArray& sleep) {
    QByteArray jobs = sleep + " &\nnohup " + sleep + " >/dev/null 2>&1 &\n";
    if (QFileInfo(QStringLiteral("/usr/bin/ssh-agent")).isExecutable())
        jobs += "eval \"$(/usr/bin/ssh-agent -s -a \"$HOME/agent.$$\")\"\n";
    return jobs;
}

// Ended, or a zombie that nobody reaps (a container's first process may not). A group's
// other members end just after its leader: they are given a moment.
inline bool processGone(qint64 pid) {
    for (int tries = 0; pid > 0 && tries < 100; ++tries) {
        const QString state =
            LiveProcessRunner()
                .run(QStringLiteral("/bin/ps"), {QStringLiteral("-o"), QStringLiteral("stat="),
                                                 QStringLiteral("-p"), QString::number(pid)})
                .stdout_.trimmed();
        if (state.isEmpty() || state.startsWith(u'Z'))
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace tovr::test
