#include "platform/DraftFiles.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __APPLE__
#include <sys/sysctl.h>
#endif

namespace tovr {

namespace {

const QString kInfix = QStringLiteral(".tovr-");

// The process (its id, and when it started since drafts said so) and the random digits, as
// draftFileName() writes them after the infix: the process's tag.
std::optional<QStringView> draftingProcess(QStringView rest) {
    const qsizetype dash = rest.indexOf(u'-');
    const QStringView tag = rest.left(dash);
    const QStringView random = rest.mid(dash + 1);
    bool isNumber = false;
    const qint64 pid = dash < 0 ? 0 : tag.left(tag.indexOf(u'.')).toLongLong(&isNumber);
    if (!isNumber || pid <= 0 || pid > INT_MAX || random.size() != 13 ||
        !std::all_of(random.begin(), random.end(),
                     [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'); }))
        return std::nullopt;
    return tag;
}

// When the process `pid` started, in the system's own units; absent when there is no such
// process or it cannot be told.
std::optional<quint64> processStartTime(qint64 pid) {
    if (pid <= 0 || pid > INT_MAX)
        return std::nullopt;
#ifdef __APPLE__
    int name[] = {CTL_KERN, KERN_PROC, KERN_PROC_PID, static_cast<int>(pid)};
    kinfo_proc info{};
    size_t size = sizeof info;
    if (::sysctl(name, 4, &info, &size, nullptr, 0) != 0 || size == 0)
        return std::nullopt;
    const timeval& start = info.kp_proc.p_starttime;
    return quint64(start.tv_sec) * 1000000 + quint64(start.tv_usec);
#else
    // The 22nd field, counted after the name in parentheses, which may hold anything.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    bool ok = false;
    const quint64 start = fields.size() > 19 ? fields[19].toULongLong(&ok) : 0;
    return close < 0 || !ok ? std::nullopt : std::optional<quint64>(start);
#endif
}

} // namespace

std::optional<QString> ownerTagOf(qint64 pid) {
    const auto start = processStartTime(pid);
    if (!start)
        return std::nullopt;
    return QString::number(pid) + u'.' + QString::number(*start);
}

QString ownerTag() {
    // Asked each time: a child forked from this process is another owner.
    return ownerTagOf(::getpid()).value_or(QString::number(::getpid()));
}

bool ownerHasEnded(QStringView tag) {
    const qsizetype dot = tag.indexOf(u'.');
    bool isPid = false;
    const qint64 pid = tag.left(dot).toLongLong(&isPid);
    if (!isPid || processHasEnded(pid))
        return isPid;
    if (dot < 0)
        return false;
    bool isTime = false;
    const quint64 started = tag.mid(dot + 1).toULongLong(&isTime);
    const auto now = processStartTime(pid);
    return isTime && now && *now != started;
}

QString draftFileName(const QString& name) {
    return u'.' + name + kInfix + ownerTag() + u'-' +
           QString::number(QRandomGenerator::global()->generate64(), 36).rightJustified(13, u'0');
}

std::optional<QStringView> draftOwner(QStringView fileName) {
    const qsizetype infix = fileName.lastIndexOf(kInfix);
    if (!fileName.startsWith(u'.') || infix < 2)
        return std::nullopt;
    QStringView rest = fileName.mid(infix + kInfix.size());
    if (rest.endsWith(u".lock"))
        rest.chop(5);
    return draftingProcess(rest);
}

bool processHasEnded(qint64 pid) {
    return pid > 0 && pid <= INT_MAX && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void removeStaleDrafts(const QString& dir, const QString& name) {
    DIR* folder = ::opendir(QFile::encodeName(dir).constData());
    if (!folder)
        return;
    const QString prefix = u'.' + name + kInfix;
    QStringList stale;
    while (dirent* entry = ::readdir(folder)) {
        const QString found = QFile::decodeName(entry->d_name);
        if (!found.startsWith(prefix))
            continue;
        // A draft may be written by a tool (git) that locks it as "<draft>.lock".
        QStringView rest = QStringView(found).mid(prefix.size());
        if (rest.endsWith(u".lock"))
            rest.chop(5);
        const auto tag = draftingProcess(rest);
        if (tag && *tag != ownerTag() && ownerHasEnded(*tag))
            stale << found;
    }
    ::closedir(folder);
    for (const QString& found : stale) {
        const QByteArray file = QFile::encodeName(dir + u'/' + found);
        struct stat st {};
        if (::lstat(file.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(file.constData());
    }
}

} // namespace tovr
