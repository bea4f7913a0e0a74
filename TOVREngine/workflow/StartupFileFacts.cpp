/*
 * Records, for ~/.zprofile, ~/.zshrc and ~/.env, whether each exists and which backup name the
 * writer would pick, then rewrites caption text so its backup promises match. read does the
 * blocking disk work; telling is pure string replacement over the recorded facts, keyed by the
 * same tilde names the captions use.
 */
#include "workflow/StartupFileFacts.h"

#include "platform/FileChecks.h"
#include "platform/PrivateFiles.h"

#include <QStringList>

namespace tovr {

namespace {

const QString kProfile = QStringLiteral("~/.zprofile");
const QString kRc = QStringLiteral("~/.zshrc");
const QString kEnv = QStringLiteral("~/.env");

// Wraps each name in backticks and joins them as English: one name as is, two as `a` and `b`,
// three as `a`, `b` and `c`; no names give an empty string.
QString joinedCodeNames(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names)
        quoted << u'`' + name + u'`';
    if (quoted.size() < 2)
        return quoted.join(QString());
    const QString last = quoted.takeLast();
    return quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

StartupFileFacts StartupFileFacts::read(const FileSystemOperating& fs,
                                        const ToolLocations& locations) {
    StartupFileFacts facts;
    const QString home = fs.homeDirectory();
    // The zsh files are located through the tool locations when these name one, else in the home
    // directory; ~/.env is always taken from home.
    const std::pair<QString, QString> files[] = {
        {kProfile, locations.startupFile(home, QStringLiteral(".zprofile"))
                       .value_or(home + QStringLiteral("/.zprofile"))},
        {kRc, locations.startupFile(home, QStringLiteral(".zshrc"))
                  .value_or(home + QStringLiteral("/.zshrc"))},
        {kEnv, home + QStringLiteral("/.env")},
    };
    for (const auto& [name, path] : files) {
        if (!entryExists(fs, path)) {
            facts.files.insert(name, {});
            continue;
        }
        try {
            const QString backup = backupPathFor(fs, path, fs.readData(path));
            // Only the part after the original path is kept: for /h/.zprofile, a backup path
            // /h/.zprofile.bak.2 gives the suffix .bak.2.
            facts.files.insert(name, {true, backup.mid(path.size())});
        } catch (const Error&) {
            // A failed read or backup lookup still counts the file as existing, but marks it
            // unreadable.
            facts.files.insert(name, {true, {}, false}); // the writer refuses it
        }
    }
    return facts;
}

QString StartupFileFacts::telling(const QString& text) const {
    QString told = text;
    if (const auto profile = files.constFind(kProfile);
        profile != files.constEnd() && profile->readable) {
        const QString backedUp = QStringLiteral("(after backing it up to `~/.zprofile.bak`)");
        // Only the exact ~/.zprofile.bak phrase is replaced, either with the real suffix or, for a
        // missing file, with a note that it will be created; an unreadable profile leaves the text
        // untouched.
        told.replace(backedUp, profile->exists
                                   ? QStringLiteral("(after backing it up to `") + kProfile +
                                         profile->backupSuffix + QStringLiteral("`)")
                                   : QStringLiteral("(creating it, as there is none)"));
        if (!profile->exists)
            told.replace(QStringLiteral("~/.zprofile (backed up first)"),
                         QStringLiteral("~/.zprofile (creating it, as there is none)"));
    }
    const QString eachBackedUp =
        QStringLiteral("Each file is backed up first, and nothing is overwritten.");
    // Without the stock sentence, or with fewer than three files recorded, the text comes back
    // unchanged.
    if (!told.contains(eachBackedUp) || files.size() < 3)
        return told;
    QStringList created, refused, backedUp;
    for (const QString& name : {kProfile, kRc, kEnv}) {
        const File file = files.value(name);
        if (!file.exists)
            created << name;
        else if (!file.readable)
            refused << name;
        else if (name != kEnv) // an existing ~/.env is left as it is
            backedUp << name;
    }
    // When every file exists and is readable, the stock sentence is already true.
    if (created.isEmpty() && refused.isEmpty())
        return told;
    QString sentence;
    if (!created.isEmpty())
        sentence += joinedCodeNames(created) + (created.size() == 1 ? QStringLiteral(" is new; ")
                                                                    : QStringLiteral(" are new; "));
    if (!refused.isEmpty())
        sentence += joinedCodeNames(refused) +
                    (refused.size() == 1 ? QStringLiteral(" is not a file it can read and is left "
                                                          "as it is; ")
                                         : QStringLiteral(" are not files it can read and are "
                                                          "left as they are; "));
    if (!backedUp.isEmpty())
        sentence += joinedCodeNames(backedUp) +
                    (backedUp.size() == 1 ? QStringLiteral(" is backed up first, and ")
                                          : QStringLiteral(" are backed up first, and "));
    // Clauses go in created, refused, backed-up order: a missing ~/.env alone gives "`~/.env` is
    // new; `~/.zprofile` and `~/.zshrc` are backed up first, and nothing is overwritten."
    sentence += QStringLiteral("nothing is overwritten.");
    return told.replace(eachBackedUp, sentence);
}

} // namespace tovr
