/*
 * Small checks and messages built on a FileSystemOperating: whether a path is a folder, a file, a
 * regular file or any entry, and paths shown with "~" for the home folder. A path macOS refused
 * with EPERM gets a sentence naming the protected place and the settings that allow it. Start-up
 * file names in a text are rewritten to where ToolLocations found them, with a note when the login
 * shell did not answer. A failed removal is ignored, and Homebrew's `brew` is looked for in its
 * two usual places.
 */
#include "platform/FileChecks.h"

#include "platform/Error.h"

#include <cerrno>

namespace tovr {

bool isFolder(const FileSystemOperating& fs, const QString& path) {
    bool dir = false;
    return fs.fileExists(path, &dir) && dir;
}

QString shownFromHome(const FileSystemOperating& fs, const QString& path) {
    const QString home = fs.homeDirectory();
    // The slash check keeps "/Users/ab" from matching a home of "/Users/a"; "/Users/a/x" becomes
    // "~/x", and the home itself becomes "~".
    if (path == home || path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

bool refusedByMacOS(const FileSystemOperating& fs, const QString& path) {
    // Something that exists was not refused; only when the existence check fails does the error
    // from reading attributes decide.
    if (fs.fileExists(path))
        return false;
    try {
        fs.attributesOfItem(path);
        return false;
    } catch (const Error& e) {
        return macOSRefusal(fs, path, e).has_value();
    }
}

QString macOSRefusal(const FileSystemOperating& fs, const QString& path) {
    // The protected place itself, as System Settings names it: the home folder's own three,
    // else the folder named.
    const QString home = fs.homeDirectory();
    QString place = shownFromHome(fs, path);
    // At most one of the three can match, and it replaces the "~"-form; any other path keeps that
    // form.
    for (const char* folder : {"Documents", "Desktop", "Downloads"}) {
        const QString guarded = home + u'/' + QLatin1String(folder);
        if (path == guarded || path.startsWith(guarded + u'/'))
            place = QLatin1String(folder);
    }
    return QStringLiteral("macOS did not allow a look at ") + place +
           QStringLiteral(". You can allow it in System Settings › Privacy & Security › Files "
                          "and Folders.");
}

std::optional<QString> macOSRefusal(const FileSystemOperating& fs, const QString& path,
                                    const Error& error) {
    const auto* system = dynamic_cast<const SystemError*>(&error);
    // Only a SystemError with EPERM counts; any other error, or another code, is no refusal.
    if (!system || system->code() != EPERM)
        return std::nullopt;
    return macOSRefusal(fs, path);
}

QString namingStartupFiles(const FileSystemOperating& fs, const ToolLocations& locations,
                           const QString& text) {
    const QString home = fs.homeDirectory();
    QString named = text;
    for (const QLatin1StringView file :
         {QLatin1StringView(".zprofile"), QLatin1StringView(".zshrc")})
        if (const auto path = locations.startupFile(home, file);
            path && *path != home + u'/' + file)
            named.replace(QStringLiteral("~/") + file, shownFromHome(fs, *path));
    return named;
}

QString namingStartupFiles(const FileSystemOperating& fs,
                           const std::optional<ToolLocations>& locations, const QString& text) {
    return locations ? namingStartupFiles(fs, *locations, text) : text;
}

QString unansweredShellNote(const std::optional<ToolLocations>& locations, const QString& text) {
    if (!locations || !locations->unanswered)
        return {};
    // A file the quick read of ~/.zshenv told is no guess.
    const auto guessed = [&](const QString& name) {
        // A name is a guess when the text names it after a slash and the locations hold no path
        // for it.
        return text.contains(u'/' + name) && locations->startupFiles.value(name).isEmpty();
    };
    if (!guessed(QStringLiteral(".zprofile")) && !guessed(QStringLiteral(".zshrc")))
        return {};
    return QStringLiteral("Your login shell ") + locations->silenceWords() +
           QStringLiteral(", so this names the usual file; your shell may read another.");
}

bool isFile(const FileSystemOperating& fs, const QString& path) {
    bool dir = false;
    return fs.fileExists(path, &dir) && !dir;
}

bool isRegularFile(const FileSystemOperating& fs, const QString& path) {
    if (!isFile(fs, path))
        return false;
    try {
        const auto type = fs.attributesOfItem(path).type;
        // An unknown type is taken as regular, and a link counts because the existence check above
        // already followed it to a file.
        return !type || type == FileType::regular || type == FileType::symbolicLink;
    } catch (const Error&) {
        return false;
    }
}

bool entryExists(const FileSystemOperating& fs, const QString& path) {
    // A dangling link fails fileExists, which follows links, so attributesOfItem decides whether
    // an entry is there.
    if (fs.fileExists(path))
        return true;
    try {
        fs.attributesOfItem(path);
        return true;
    } catch (const Error&) {
        return false;
    }
}

void removeQuietly(FileSystemOperating& fs, const QString& path) {
    try {
        fs.removeItem(path);
    } catch (const Error&) {
        // Nothing there, or nothing we can do about it.
    }
}

std::optional<QString> homebrewExecutable(const FileSystemOperating& fs) {
    // The Apple silicon location comes first, so a Mac with both finds the "/opt/homebrew" one.
    for (const char* candidate : {"/opt/homebrew/bin/brew", "/usr/local/bin/brew"})
        if (fs.isExecutableFile(QLatin1String(candidate)))
            return QString::fromLatin1(candidate);
    return std::nullopt;
}

} // namespace tovr
