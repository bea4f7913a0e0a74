/*
 * Finds and removes what killed runs of this program left behind. It first lists the temporary
 * folder for download files, login-shell batch folders and privileged-helper folders, each known
 * by its prefix. It then lists every folder where atomic-write drafts may sit. An entry goes only
 * when its name yields the owner tag of another run that ownerHasEnded reports finished. Its type,
 * read without following links, must also match the shape of that leftover. Failures to list,
 * inspect or remove are swallowed, so the sweep returns only what it managed.
 */
#include "services/RunLeftovers.h"

#include "model/ProductConfig.h"
#include "platform/DraftFiles.h"
#include "platform/FileSystemOperating.h"
#include "platform/HTTPFetching.h"
#include "platform/LoginShellBatch.h"
#include "platform/ToolLocations.h"
#include "services/GitSetup.h"
#include "services/PrivilegedExecutor.h"

#include <QUuid>

#include <algorithm>
#include <optional>

namespace tovr::RunLeftovers {

namespace {

// The tag of a run of ours that has ended, else absent.
std::optional<QStringView> endedRun(std::optional<QStringView> tag) {
    // An absent or empty tag, this run's own tag, or a run still alive all yield nothing, so a
    // live run's temporaries are never touched.
    if (!tag || tag->isEmpty() || *tag == ownerTag() || !ownerHasEnded(*tag))
        return std::nullopt;
    return tag;
}

// The owner tag between `prefix` and a tail of `tail` characters after a dash.
std::optional<QStringView> tagBetween(QStringView name, QLatin1String prefix, qsizetype tail) {
    // Requires one tag character at least, plus the dash and the tail. With "qlm-priv-" (9
    // characters) and a 36-character tail, the name needs 47 characters or more and a dash at
    // index size−37; the tag is what lies between.
    if (!name.startsWith(prefix) || name.size() < prefix.size() + tail + 2 ||
        name.at(name.size() - tail - 1) != u'-')
        return std::nullopt;
    return name.mid(prefix.size(), name.size() - prefix.size() - tail - 1);
}

std::optional<FileType> typeOf(const FileSystemOperating& fs, const QString& path) {
    try {
        return fs.attributesOfItem(path).type; // the item itself, never where a link leads
    } catch (const Error&) {
        return std::nullopt;
    }
}

QStringList entriesOf(const FileSystemOperating& fs, const QString& folder) {
    try {
        return fs.contentsOfDirectory(folder);
    } catch (const Error&) {
        return {}; // no folder, nothing of ours in it
    }
}

// Comparing the type first leaves a link, or a folder where a file was expected, in place.
void removeIf(FileSystemOperating& fs, const QString& path, FileType shape, QStringList& removed) {
    if (typeOf(fs, path) != shape)
        return;
    try {
        fs.removeItem(path);
        removed << path;
    } catch (const Error&) {
        // Not ours to remove after all, or gone meanwhile.
    }
}

QString parentOf(const QString& path) {
    // Keeps what precedes the last slash, but at least one character: "/a/b" gives "/a", "/b"
    // gives "/", and a name without a slash gives its first character.
    return path.left(std::max<qsizetype>(path.lastIndexOf(u'/'), 1));
}

} // namespace

QStringList remove(FileSystemOperating& fs, const ToolLocations& locations) {
    QStringList removed;
    const QString temporary = fs.temporaryDirectory();
    const QLatin1String download(HTTPFetching::kDownloadPrefix);
    const QLatin1String privileged(PrivilegedExecutor::kFolderPrefix);
    const QLatin1String questions(LoginShellBatch::kFolderPrefix);
    for (const QString& name : entriesOf(fs, temporary)) {
        // One kind per name, in this order: downloads and question folders end in six characters
        // after the dash, the helper folder in a 36-character UUID that must also parse.
        if (endedRun(tagBetween(name, download, 6)))
            removeIf(fs, temporary + u'/' + name, FileType::regular, removed);
        else if (endedRun(tagBetween(name, questions, 6)))
            removeIf(fs, temporary + u'/' + name, FileType::directory, removed);
        else if (const auto tag = tagBetween(name, privileged, 36);
                 endedRun(tag) && !QUuid::fromString(QStringView(name).right(36)).isNull())
            removeIf(fs, temporary + u'/' + name, FileType::directory, removed);
    }

    const QString home = fs.homeDirectory();
    // Drafts sit beside the files written, so these are the folders of those files; git's is
    // derived from its global config file's path.
    QStringList folders{home, locations.codexHome(home), locations.claudeConfigDir(home),
                        parentOf(GitSetup::globalConfigFile(fs, locations))};
    if (const auto zdotdir = locations.variable(QStringLiteral("ZDOTDIR")))
        folders << *zdotdir;
    for (const QString& file : locations.startupFiles)
        if (!file.isEmpty())
            folders << parentOf(file);
    // A throw from the support-folder lookup only drops that folder from the sweep.
    try {
        folders << fs.applicationSupportDirectory(false) + u'/' +
                       ProductConfig::current().appSupportDirName;
    } catch (const std::exception&) {
        // No support folder, so no events file was drafted in it.
    }
    // A folder named twice, such as home also being $ZDOTDIR, is listed only once.
    folders.removeDuplicates();
    for (const QString& folder : folders)
        for (const QString& name : entriesOf(fs, folder))
            if (endedRun(draftOwner(name)))
                removeIf(fs, folder + u'/' + name, FileType::regular, removed);
    return removed;
}

} // namespace tovr::RunLeftovers
