#include "platform/SpawnSetup.h"

#include "platform/Error.h"
#include "platform/HomeFolder.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace tovr {

void makePipe(int fds[2]) {
#if defined(__APPLE__)
    // No pipe2 on macOS; POSIX_SPAWN_CLOEXEC_DEFAULT keeps these out of other children.
    if (::pipe(fds) != 0)
        throw SystemError::fromErrno(errno);
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#else
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw SystemError::fromErrno(errno);
#endif
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The read end of a pipe that holds `input` and whose write end is closed. The input is in
// the pipe before the child starts: nothing waits on the child to read it, and no write can
// meet a reader that has gone.
int pipeHolding(const QByteArray& input) {
    int in[2] = {-1, -1};
    makePipe(in);
    const char* p = input.constData();
    qsizetype left = input.size();
    while (left > 0) {
        const ssize_t n = ::write(in[1], p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = errno;
            closeFd(in[0]);
            closeFd(in[1]);
            throw SystemError::fromErrno(error);
        }
        p += n;
        left -= n;
    }
    closeFd(in[1]);
    return in[0];
}

// Standard output's pipe, and standard error's unless `err` is null; none is left open when
// one fails.
void makeOutputPipes(int out[2], int err[2]) {
    makePipe(out);
    if (!err)
        return;
    try {
        makePipe(err);
    } catch (...) {
        closeFd(out[0]);
        closeFd(out[1]);
        throw;
    }
}

SpawnSetup::SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
}

SpawnSetup::~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
}

namespace {

// /dev/null, opened once for every child's empty input: a copy of a descriptor costs the
// child less than looking the name up again, while the parent waits for it to start. -1
// when it cannot be opened; each child then opens it itself.
int sharedEmptyInput() {
    static const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return fd;
}

} // namespace

void SpawnSetup::connect(int in, int out, int err) {
    if (in < 0)
        in = sharedEmptyInput();
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
}

void SpawnSetup::startInHome() {
    folder = QFile::encodeName(homeFolder());
    struct stat homeInfo {};
    if (::stat(folder.constData(), &homeInfo) != 0 || !S_ISDIR(homeInfo.st_mode))
        folder = QByteArrayLiteral("/");
#if defined(__APPLE__) || defined(__GLIBC__)
    // Since macOS 10.15 and glibc 2.29.
    posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
#else
#error "posix_spawn has no way to set the child's folder here"
#endif
}

void SpawnSetup::setGroupAndSignals() {
    short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#if defined(__APPLE__)
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#endif
    posix_spawnattr_setflags(&attr, flags);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
}

CStrings markedEnvironment(const std::optional<QMap<QString, QString>>& given,
                           const QByteArray& mark) {
    const QByteArray prefix = mark.left(mark.indexOf('=') + 1);
    const QString name = QString::fromUtf8(prefix.chopped(1));
    CStrings envp;
    if (given) {
        for (auto it = given->cbegin(); it != given->cend(); ++it)
            if (it.key() != name)
                envp.add((it.key() + u'=' + it.value()).toStdString());
    } else {
        for (char** entry = environ; *entry; ++entry)
            if (!QByteArrayView(*entry).startsWith(prefix))
                envp.add(*entry);
    }
    envp.add(mark.toStdString());
    return envp;
}

} // namespace tovr
