#include "platform/DraftFiles.h"

#include <QFile>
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

namespace tovr {

namespace {

const QString kInfix = QStringLiteral(".tovr-");

// The process id and the random digits, as draftFileName() writes them after the infix.
std::optional<pid_t> draftingProcess(QStringView rest) {
    const qsizetype dash = rest.indexOf(u'-');
    const QStringView random = rest.mid(dash + 1);
    bool isNumber = false;
    const qint64 pid = dash < 0 ? 0 : rest.left(dash).toLongLong(&isNumber);
    if (!isNumber || pid <= 0 || pid > INT_MAX || random.size() != 13 ||
        !std::all_of(random.begin(), random.end(),
                     [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'); }))
        return std::nullopt;
    return static_cast<pid_t>(pid);
}

} // namespace

QString draftFileName(const QString& name) {
    return u'.' + name + kInfix + QString::number(::getpid()) + u'-' +
           QString::number(QRandomGenerator::global()->generate64(), 36).rightJustified(13, u'0');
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
        const auto pid = draftingProcess(QStringView(found).mid(prefix.size()));
        if (pid && *pid != ::getpid() && processHasEnded(*pid))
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
