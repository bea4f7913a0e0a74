#include "platform/ProcessSweep.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef __APPLE__
#include <sys/sysctl.h>
#include <vector>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace tovr {

namespace {

#ifdef __APPLE__

QList<pid_t> processesOfUser() {
    int name[] = {CTL_KERN, KERN_PROC, KERN_PROC_UID, static_cast<int>(::geteuid())};
    size_t size = 0;
    if (::sysctl(name, 4, nullptr, &size, nullptr, 0) != 0)
        return {};
    std::vector<kinfo_proc> found(size / sizeof(kinfo_proc) + 16); // room for newcomers
    size = found.size() * sizeof(kinfo_proc);
    if (::sysctl(name, 4, found.data(), &size, nullptr, 0) != 0)
        return {};
    QList<pid_t> pids;
    for (size_t i = 0; i < size / sizeof(kinfo_proc); ++i)
        pids << found[i].kp_proc.p_pid;
    return pids;
}

// The arguments and environment the process started with: argc, the program's path, its
// arguments, then its environment, each ended by a NUL.
QList<QByteArray> environmentOf(pid_t pid) {
    int maxName[] = {CTL_KERN, KERN_ARGMAX};
    int most = 0;
    size_t size = sizeof most;
    if (::sysctl(maxName, 2, &most, &size, nullptr, 0) != 0 || most <= 0)
        return {};
    std::vector<char> area(static_cast<size_t>(most));
    int name[] = {CTL_KERN, KERN_PROCARGS2, static_cast<int>(pid)};
    size = area.size();
    if (::sysctl(name, 3, area.data(), &size, nullptr, 0) != 0 || size < sizeof(int))
        return {};
    int argc = 0;
    std::memcpy(&argc, area.data(), sizeof argc);
    const QByteArray rest(area.data() + sizeof argc, static_cast<qsizetype>(size - sizeof argc));
    QList<QByteArray> strings = rest.split('\0');
    strings.removeAll(QByteArray()); // the padding after the program's path
    return strings.mid(1 + argc);
}

#else

// An environment is at most what the system lets a program start with.
constexpr qsizetype kMostEnvironment = 4 << 20;

QList<pid_t> processesOfUser() {
    QList<pid_t> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        struct stat st {};
        if (pid > 0 && *end == '\0' &&
            ::stat((QByteArray("/proc/") + entry->d_name).constData(), &st) == 0 &&
            st.st_uid == ::geteuid())
            pids << static_cast<pid_t>(pid);
    }
    ::closedir(proc);
    return pids;
}

QList<QByteArray> environmentOf(pid_t pid) {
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
    ::close(fd);
    return area.split('\0');
}

#endif

} // namespace

void endProcessesCarrying(const QString& name, const QString& value) {
    const QByteArray entry = (name + u'=' + value).toUtf8();
    if (value.isEmpty())
        return;
    // What we end may have started another since we looked: look again, a few times.
    for (int round = 0; round < 8; ++round) {
        bool ended = false;
        try {
            for (const pid_t pid : processesOfUser())
                if (pid != ::getpid() && environmentOf(pid).contains(entry))
                    ended = ::kill(pid, SIGKILL) == 0 || ended;
        } catch (...) {
            return; // out of memory: what is left is the system's to end
        }
        if (!ended)
            return;
    }
}

} // namespace tovr
