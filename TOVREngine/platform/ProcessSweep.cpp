#include "platform/ProcessSweep.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef __APPLE__
#include <memory>
#include <sys/proc.h>
#include <sys/sysctl.h>
#include <vector>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace tovr {

namespace {

// The environment as the process started with it; absent when the system will not tell
// (another's process, one that hides itself, or one gone).
struct Environment {
    QList<QByteArray> entries;
    bool readable = false;
};

#ifdef __APPLE__

ProcessEntry entryOf(const kinfo_proc& info) {
    return {info.kp_proc.p_pid, info.kp_eproc.e_ppid, info.kp_eproc.e_pgid,
            info.kp_proc.p_stat == SZOMB};
}

// The arguments and environment the process started with: argc, the program's path, its
// arguments, then its environment, each ended by a NUL.
Environment environmentOf(pid_t pid) {
    int maxName[] = {CTL_KERN, KERN_ARGMAX};
    int most = 0;
    size_t size = sizeof most;
    if (::sysctl(maxName, 2, &most, &size, nullptr, 0) != 0 || most <= 0)
        return {};
    // Left unfilled: a sweep looks at every process, and most areas are small.
    const std::unique_ptr<char[]> area(new char[static_cast<size_t>(most)]);
    int name[] = {CTL_KERN, KERN_PROCARGS2, static_cast<int>(pid)};
    size = static_cast<size_t>(most);
    if (::sysctl(name, 3, area.get(), &size, nullptr, 0) != 0 || size < sizeof(int))
        return {};
    int argc = 0;
    std::memcpy(&argc, area.get(), sizeof argc);
    const QByteArray rest(area.get() + sizeof argc, static_cast<qsizetype>(size - sizeof argc));
    QList<QByteArray> strings = rest.split('\0');
    strings.removeAll(QByteArray()); // the padding after the program's path
    return {strings.mid(1 + argc), true};
}

#else

// An environment is at most what the system lets a program start with.
constexpr qsizetype kMostEnvironment = 4 << 20;

// The parent, group and state from /proc/<pid>/stat: "pid (name) state parent group ...",
// where the name may hold anything, parentheses too.
bool readStat(const char* pid, ProcessEntry& entry) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[1024];
    ssize_t got;
    do
        got = ::read(fd, text, sizeof text - 1);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    if (got <= 0)
        return false;
    text[got] = '\0';
    const char* close = std::strrchr(text, ')');
    char state = 0;
    long parent = 0, group = 0;
    if (!close || std::sscanf(close + 1, " %c %ld %ld", &state, &parent, &group) != 3)
        return false;
    entry.parent = static_cast<pid_t>(parent);
    entry.group = static_cast<pid_t>(group);
    entry.exited = state == 'Z';
    return true;
}

Environment environmentOf(pid_t pid) {
    const int fd = ::open(QByteArray("/proc/" + QByteArray::number(pid) + "/environ").constData(),
                          O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray area;
    char chunk[65536];
    ssize_t got = 0;
    while (area.size() < kMostEnvironment &&
           ((got = ::read(fd, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR)))
        area.append(chunk, got > 0 ? got : 0);
    const bool refused = got < 0;
    ::close(fd);
    return {area.split('\0'), !refused};
}

#endif

} // namespace

QByteArray childMarkEntry(bool asked) {
    static const QByteArray value =
        QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    return QByteArray(kChildMarkName) + '=' + value + (asked ? ".asked" : "");
}

#ifdef __APPLE__

QList<ProcessEntry> processesOfUser() {
    int name[] = {CTL_KERN, KERN_PROC, KERN_PROC_UID, static_cast<int>(::geteuid())};
    size_t size = 0;
    if (::sysctl(name, 4, nullptr, &size, nullptr, 0) != 0)
        return {};
    std::vector<kinfo_proc> found(size / sizeof(kinfo_proc) + 16); // room for newcomers
    size = found.size() * sizeof(kinfo_proc);
    if (::sysctl(name, 4, found.data(), &size, nullptr, 0) != 0)
        return {};
    QList<ProcessEntry> entries;
    for (size_t i = 0; i < size / sizeof(kinfo_proc); ++i)
        entries << entryOf(found[i]);
    return entries;
}

#else

QList<ProcessEntry> processesOfUser() {
    QList<ProcessEntry> entries;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return entries;
    while (const dirent* found = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(found->d_name, &end, 10);
        struct stat st {};
        ProcessEntry entry;
        entry.pid = static_cast<pid_t>(pid);
        // An undumpable process's folder belongs to root; an adopted one is still ours.
        if (pid > 0 && *end == '\0' &&
            ::stat((QByteArray("/proc/") + found->d_name).constData(), &st) == 0 &&
            readStat(found->d_name, entry) &&
            (st.st_uid == ::geteuid() || (st.st_uid == 0 && entry.parent == ::getpid())))
            entries << entry;
    }
    ::closedir(proc);
    return entries;
}

#endif

EnvironmentHolds environmentHolds(pid_t pid, const QList<QByteArray>& entries) {
    const Environment environment = environmentOf(pid);
    // The system also refuses a process that has just exited: only a living one is unreadable.
    if (!environment.readable)
        return ::kill(pid, 0) == 0 ? EnvironmentHolds::unreadable : EnvironmentHolds::no;
    for (const QByteArray& entry : entries)
        if (environment.entries.contains(entry))
            return EnvironmentHolds::yes;
    return EnvironmentHolds::no;
}

void endProcessesCarrying(const QString& name, const QString& value) {
    if (!value.isEmpty())
        endProcessesHolding({(name + u'=' + value).toUtf8()});
}

void endProcessesHolding(const QList<QByteArray>& entries) {
    // What we end may have started another since we looked: look again, a few times.
    for (int round = 0; round < 8; ++round) {
        bool ended = false;
        try {
            for (const ProcessEntry& process : processesOfUser())
                if (process.pid != ::getpid() && !process.exited &&
                    environmentHolds(process.pid, entries) == EnvironmentHolds::yes)
                    ended = ::kill(process.pid, SIGKILL) == 0 || ended;
        } catch (...) {
            return; // out of memory: what is left is the system's to end
        }
        if (!ended)
            return;
    }
}

} // namespace tovr
