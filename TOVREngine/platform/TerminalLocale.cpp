/*
 * Sets LANG in a child environment from the user's region as `defaults` reports it. The locale is
 * kept only if it is installed, and "en_US.UTF-8" is the fallback.
 */
#include "platform/TerminalLocale.h"

#include "platform/TimeLimitedRun.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tovr {

void giveTerminalLocale(ProcessEnvironment& environment, ProcessRunning& runner,
                        const std::function<bool(const QString& locale)>& installed,
                        std::chrono::milliseconds limit) {
    // Returns without running `defaults` at all.
    if (environment.isEmpty())
        return;
    for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE"})
        if (!environment.value(QLatin1String(name)).isEmpty())
            return;
    QString region;
    const TimeLimitedRun asked = TimeLimitedRun::run(
        runner, QStringLiteral("/usr/bin/defaults"),
        {QStringLiteral("read"), QStringLiteral("-g"), QStringLiteral("AppleLocale")}, std::nullopt,
        limit);
    // A failed run or a timeout leaves `region` empty, which never matches the pattern, so LANG
    // becomes "en_US.UTF-8".
    if (asked.result && asked.result->exitCode == 0)
        region = QString::fromUtf8(asked.result->stdout_).trimmed();
    // Language, an optional script ("-Hans"), region, optional keywords ("@currency=EUR").
    static const QRegularExpression form(
        QStringLiteral("^([a-z]{2,3})(?:-[A-Z][a-z]{3})?_([A-Z]{2})(?:@.*)?$"));
    const auto match = form.match(region);
    QString locale = QStringLiteral("en_US.UTF-8");
    if (match.hasMatch()) {
        // For example, "zh-Hans_CN" gives "zh_CN.UTF-8", and "de_DE@currency=EUR" gives
        // "de_DE.UTF-8".
        const QString candidate =
            match.captured(1) + u'_' + match.captured(2) + QStringLiteral(".UTF-8");
        if (installed(candidate))
            locale = candidate;
    }
    environment.insert(QStringLiteral("LANG"), locale);
}

bool isMacLocaleInstalled(const QString& locale) {
    // For example, "de_DE.UTF-8" is accepted only if /usr/share/locale/de_DE.UTF-8 is a folder.
    return QFileInfo(QStringLiteral("/usr/share/locale/") + locale).isDir();
}

} // namespace tovr
