#include "platform/LiveFileRevealer.h"

#include "platform/Leftovers.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace tovr {

QString LiveFileRevealer::macFinder() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("/usr/bin/open");
#else
    return {};
#endif
}

void LiveFileRevealer::reveal(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    QStringList absolute; // never taken for an option: each begins with "/"
    for (const QString& path : paths)
        absolute << QFileInfo(path).absoluteFilePath();
    if (!finder_.isEmpty()) {
        const auto starting = Leftovers::startingDetached(); // Qt reaps the child it starts itself
        if (QProcess::startDetached(finder_, QStringList{QStringLiteral("-R")} + absolute))
            return;
    }
    // Qt cannot select items in the file manager; one window on the folder that holds them
    // all shows them together (a single folder shows itself).
    QString common = absolute.first();
    if (paths.size() > 1 || !QFileInfo(common).isDir())
        common = QFileInfo(common).absolutePath();
    for (const QString& path : std::as_const(absolute))
        while (common != u"/" && path != common && !path.startsWith(common + u'/'))
            common = QFileInfo(common).absolutePath();
    if (folderOpener_)
        folderOpener_->open(QUrl::fromLocalFile(common));
}

} // namespace tovr
