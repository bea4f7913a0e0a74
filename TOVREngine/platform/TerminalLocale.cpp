#include "platform/TerminalLocale.h"

#include "platform/Error.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tovr {

void giveTerminalLocale(ProcessEnvironment& environment, ProcessRunning& runner,
                        const std::function<bool(const QString& locale)>& installed) {
    if (environment.isEmpty())
        return;
    for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE"})
        if (!environment.value(QLatin1String(name)).isEmpty())
            return;
    QString region;
    try {
        const auto result = runner.run(
            QStringLiteral("/usr/bin/defaults"),
            {QStringLiteral("read"), QStringLiteral("-g"), QStringLiteral("AppleLocale")});
        if (result.exitCode == 0)
            region = result.stdout_.trimmed();
    } catch (const Error&) {
    }
    // Language, an optional script ("-Hans"), region, optional keywords ("@currency=EUR").
    static const QRegularExpression form(
        QStringLiteral("^([a-z]{2,3})(?:-[A-Z][a-z]{3})?_([A-Z]{2})(?:@.*)?$"));
    const auto match = form.match(region);
    QString locale = QStringLiteral("en_US.UTF-8");
    if (match.hasMatch()) {
        const QString candidate =
            match.captured(1) + u'_' + match.captured(2) + QStringLiteral(".UTF-8");
        if (installed(candidate))
            locale = candidate;
    }
    environment.insert(QStringLiteral("LANG"), locale);
}

bool isMacLocaleInstalled(const QString& locale) {
    return QFileInfo(QStringLiteral("/usr/share/locale/") + locale).isDir();
}

} // namespace tovr
