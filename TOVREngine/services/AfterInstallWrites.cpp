/*
 * Makes the ~/.zprofile edits that follow particular Homebrew installs, each returning sentences
 * for the user instead of throwing. Both ~/.zprofile edits resolve the file through StartupFile
 * first and return its explanation when there is no path. Writes go through FileAppendWriter with
 * the product's shell marker and the injected clock, and any Error becomes a "Couldn't …"
 * sentence. The mise setup is handed whole to ShellConfigurator.
 */
#include "services/AfterInstallWrites.h"

#include "model/ProductConfig.h"
#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/PrivateFiles.h"
#include "platform/StartupFile.h"
#include "services/ShellConfigurator.h"
#include "services/ZprofileWriter.h"

namespace tovr {

StartupFile AfterInstallWrites::zprofile() const {
    return StartupFile::of(*fs, locations, QStringLiteral(".zprofile"));
}

QString AfterInstallWrites::enableClaudeAutoUpdate() const {
    const StartupFile zprofile = this->zprofile();
    // With no resolvable path, the untold explanation is returned and nothing is written.
    if (!zprofile.path)
        return zprofile.untold;
    const QString& shown = zprofile.shown;
    try {
        const auto preview =
            FileAppendWriter(*zprofile.path, fs, ProductConfig::current().shellMarker(), clock)
                .append(QStringLiteral("export CLAUDE_CODE_PACKAGE_MANAGER_AUTO_UPDATE=1"),
                        QStringLiteral("Claude Code auto-update"),
                        QStringLiteral("CLAUDE_CODE_PACKAGE_MANAGER_AUTO_UPDATE"),
                        /*activeLineOnly=*/true);
        // An already-set variable gets its own sentence, without the backup clause.
        if (preview.alreadySet)
            return QStringLiteral("Claude Code auto-update is already enabled in ") + shown + u'.';
        return QStringLiteral("Enabled Claude Code auto-update in ") + shown +
               preview.backupClause() + u'.';
    } catch (const Error& error) {
        return QStringLiteral("Couldn't enable Claude Code auto-update: ") + error.description();
    }
}

QString AfterInstallWrites::setJavaHome() const {
    const StartupFile zprofile = this->zprofile();
    // Same path check as the auto-update write: no path, no write.
    if (!zprofile.path)
        return zprofile.untold;
    const QString& shown = zprofile.shown;
    try {
        const FileAppendWriter writer(*zprofile.path, fs, ProductConfig::current().shellMarker(),
                                      clock);
        const auto preview = ZprofileWriter{writer}.writeJavaHome(/*includePathLine=*/false);
        if (preview.alreadySet)
            return QStringLiteral("JAVA_HOME is already set in ") + shown + u'.';
        // The backup is named only when one was made. keptAnotherChange's text is appended when
        // the writer reports that another change to the file was kept.
        return QStringLiteral("Set JAVA_HOME in ") + shown +
               QStringLiteral(" (macOS finds `java` on its own") +
               (preview.backupPath.isEmpty()
                    ? QString()
                    : QStringLiteral("; backup at ") + preview.backupPath) +
               QStringLiteral(").") +
               (preview.keptAnotherChange ? u' ' + keptAnotherChange(*fs, *zprofile.path)
                                          : QString());
    } catch (const Error& error) {
        return QStringLiteral("Couldn't set JAVA_HOME: ") + error.description();
    }
}

QStringList AfterInstallWrites::configureMise() const {
    // mise yields several lines, so this returns a list rather than one sentence.
    return ShellConfigurator{fs, locations, clock}.configureMise();
}

} // namespace tovr
