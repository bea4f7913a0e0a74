/*
 * Works out which zsh start-up file a change should go to, and how to name it to the user, or
 * explains in a sentence why that cannot be told. It also refuses start-up files that a shell
 * should not read, judging each only by stat(). StartupFile::of takes its answer from
 * ToolLocations. refusedStartupFile lists the four zsh files in $ZDOTDIR or $HOME, then the
 * caller's extra paths, and passes each to refusedFile in that order; the first refusal is
 * returned. tracedStartupFiles builds such extra paths from the files the login shell was seen to
 * read.
 */
#include "platform/StartupFile.h"

#include "platform/FileChecks.h"
#include "platform/RegularFileReader.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace tovr {

// There are three outcomes. If ToolLocations names a path, it is returned and shown relative to
// home. If the login shell did not answer, there is no path and the message uses the silence
// wording. Any other case is worded as a ZDOTDIR that is not a full path.
StartupFile StartupFile::of(const FileSystemOperating& fs, const ToolLocations& locations,
                            const QString& name) {
    StartupFile file;
    file.path = locations.startupFile(fs.homeDirectory(), name);
    if (file.path) {
        file.shown = shownFromHome(fs, *file.path);
        return file;
    }
    if (locations.unanswered) {
        // The file is shown as if it were in home, because no real folder is known.
        file.shown = QStringLiteral("~/") + name;
        file.untold = QStringLiteral("Nothing was changed: your login shell %1, so which %2 it "
                                     "reads couldn't be told. ")
                          .arg(locations.silenceWords(), name) +
                      locations.silenceAdvice();
        return file;
    }
    const QString zdotdir = locations.variables.value(QStringLiteral("ZDOTDIR"));
    file.shown = zdotdir + u'/' + name;
    file.untold =
        QStringLiteral("Nothing was changed: couldn't tell which %1 zsh reads, because ZDOTDIR "
                       "is set to \u201c%2\u201d, which is not a full path. Set ZDOTDIR to a "
                       "full path (such as \"$HOME/zsh\") or remove it, then try again.")
            .arg(name, zdotdir);
    return file;
}

QString otherLoginShellNote(const ToolLocations& locations) {
    if (locations.loginShellIsZsh())
        return {};
    return QStringLiteral("Your login shell is %1, which doesn't read zsh's start-up files, so "
                          "a new terminal won't pick this up. To use it, make zsh your login "
                          "shell (run chsh -s /bin/zsh in Terminal), then open a new terminal.")
        .arg(locations.loginShellName());
}

// stat() follows links, so the target of a link is what gets judged. The checks run in order:
// absent or unreadable, then the kind of file, then the size.
std::optional<QString> refusedFile(const QString& path, const QString& shown) {
    struct stat st {};
    // Missing, out of reach, a folder or a socket: the shell cannot open it and goes on.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 ||
        S_ISDIR(st.st_mode) || S_ISSOCK(st.st_mode))
        return std::nullopt;
    if (!S_ISREG(st.st_mode))
        return FileSystemOperating::notARegularFile(shown, RegularFileReader::kindOf(st.st_mode))
            .description();
    // The comparison is strictly greater, so a file of exactly kReadLimit bytes passes.
    if (st.st_size > FileSystemOperating::kReadLimit)
        return FileSystemOperating::tooLargeToRead(shown, FileSystemOperating::kReadLimit)
            .description();
    return std::nullopt;
}

std::optional<RefusedStartupFile> refusedStartupFile(const ProcessEnvironment& environment,
                                                     const QStringList& others) {
    const QString home = environment.value(QStringLiteral("HOME"));
    // zsh takes each file from $ZDOTDIR when it is set, else from the home folder; a relative
    // one depends on where the shell starts, so only `others` are known then.
    const auto zdotdir = environment.constFind(QStringLiteral("ZDOTDIR"));
    // A ZDOTDIR that is set but empty counts as unset. For example, ZDOTDIR="" with HOME=/Users/a
    // gives the folder /Users/a.
    const QString folder = zdotdir != environment.cend() && !zdotdir->isEmpty() ? *zdotdir : home;
    QStringList files;
    // A relative or empty folder adds none of the four names. For example, ZDOTDIR="zsh" leaves
    // only `others` to check.
    if (folder.startsWith(u'/'))
        for (const char* name : {".zshenv", ".zprofile", ".zshrc", ".zlogin"})
            files << folder + u'/' + QLatin1String(name);
    files << others;
    for (const QString& path : files) {
        const QString shown =
            !home.isEmpty() && path.startsWith(home + u'/') ? u'~' + path.mid(home.size()) : path;
        if (auto reason = refusedFile(path, shown))
            return RefusedStartupFile{path, std::move(*reason)};
    }
    return std::nullopt;
}

// Paths come in the map's key order, and empty entries are skipped. For example, a .zshrc entry of
// /Users/a/zsh/.zshrc is followed by /Users/a/zsh/.zlogin.
QStringList tracedStartupFiles(const ToolLocations& locations) {
    QStringList files;
    for (auto it = locations.startupFiles.cbegin(); it != locations.startupFiles.cend(); ++it) {
        if (it->isEmpty())
            continue;
        files << *it;
        // ~/.zlogin comes from where ~/.zshrc did.
        if (it.key() == u".zshrc")
            files << QFileInfo(*it).path() + QStringLiteral("/.zlogin");
    }
    return files;
}

} // namespace tovr
