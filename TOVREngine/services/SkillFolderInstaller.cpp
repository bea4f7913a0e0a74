#include "services/SkillFolderInstaller.h"

#include "platform/DraftFiles.h"
#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/ShellQuote.h"
#include "services/StreamedLoginShell.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <mutex>

namespace tovr {

namespace {

std::optional<FileType> typeOf(const FileSystemOperating& fs, const QString& path) {
    return fs.attributesOfItem(path).type;
}

// The skill's folder inside the clone, or nothing when the subpath could lead out of it:
// an absolute path, a ".." step, or a step through a symbolic link.
std::optional<QString> folderInsideClone(const FileSystemOperating& fs, const QString& clone,
                                         const QString& subpath) {
    if (subpath == QLatin1String("."))
        return clone;
    if (subpath.isEmpty() || subpath.startsWith(u'/'))
        return std::nullopt;
    QString path = clone;
    for (const auto& step : subpath.split(u'/', Qt::SkipEmptyParts)) {
        if (step == QLatin1String(".."))
            return std::nullopt;
        if (step == QLatin1String("."))
            continue;
        path += u'/' + step;
        try {
            if (typeOf(fs, path) == FileType::symbolicLink)
                return std::nullopt;
        } catch (const Error&) {
            return path; // missing: install reports the skill files as not found
        }
    }
    return path;
}

// Why `name` cannot be the skill's folder in a skills folder, or nothing when it can. A hidden
// name is no skill an agent loads, and a path would put it, and the copy being built, elsewhere.
std::optional<QString> unusableName(const QString& name) {
    const bool plain = !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/') &&
                       std::none_of(name.begin(), name.end(), [](QChar c) {
                           return c.unicode() < 0x20 || c.unicode() == 0x7f;
                       });
    if (plain)
        return std::nullopt;
    return QStringLiteral("its name can't be a folder's name.");
}

// Why the skill in `source` would not load once copied, or nothing when it would: an agent
// reads its SKILL.md, and links are not copied.
std::optional<QString> unloadable(const FileSystemOperating& fs, const QString& source) {
    const QString skillFile = source + QStringLiteral("/SKILL.md");
    try {
        if (typeOf(fs, skillFile) == FileType::symbolicLink)
            return QStringLiteral("its SKILL.md is a link, and links aren't copied.");
    } catch (const Error&) {
    }
    if (!isRegularFile(fs, skillFile))
        return QStringLiteral("its files have no SKILL.md.");
    return std::nullopt;
}

// The copies this process is building now: another install here leaves them alone.
class InFlight {
public:
    explicit InFlight(QString path) : path_(std::move(path)) {
        std::lock_guard guard(lock());
        paths().insert(path_);
    }
    ~InFlight() {
        std::lock_guard guard(lock());
        paths().remove(path_);
    }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
    static bool holds(const QString& path) {
        std::lock_guard guard(lock());
        return paths().contains(path);
    }

private:
    static std::mutex& lock() {
        static std::mutex mutex;
        return mutex;
    }
    static QSet<QString>& paths() {
        static QSet<QString> set;
        return set;
    }
    QString path_;
};

QString notInstalled(const QString& name, const QString& why) {
    return QStringLiteral("Couldn't install ") + name + QStringLiteral(": ") + why;
}

// What stands where the skill belongs but is no whole copy, for the agent `label`.
QString leftInPlace(const QString& shown, bool danglingLink, const QString& name,
                    const QString& label) {
    return shown +
           (danglingLink ? QStringLiteral(" is a link to something that is missing")
                         : QStringLiteral(" is there but has no SKILL.md")) +
           QStringLiteral(" — left as is. Remove it and run this again to install ") + name +
           QStringLiteral(" for ") + label + u'.';
}

// Undoes only this run's work, whatever stopped it: the copy being built, and the skills
// folder when this run made it and nothing else is in it.
void undoBuild(FileSystemOperating& fs, const QString& staging, const QString& skills,
               bool createdSkills) {
    removeQuietly(fs, staging);
    try {
        if (createdSkills && fs.contentsOfDirectory(skills).isEmpty())
            fs.removeItem(skills);
    } catch (const Error&) {
    }
}

WriterReport installReport(const QString& name, const QStringList& installed,
                           const QStringList& alreadyHad, const QStringList& broken) {
    WriterReport report;
    if (!installed.isEmpty())
        report.lines << QStringLiteral("Installed ") + name + QStringLiteral(" for ") +
                            installed.join(QStringLiteral(", ")) + u'.';
    if (!alreadyHad.isEmpty())
        report.lines << alreadyHad.join(QStringLiteral(", ")) + QStringLiteral(" already had ") +
                            name + QStringLiteral(" — left as is.");
    report.lines << broken;
    report.ok = broken.isEmpty();
    return report;
}

} // namespace

const QList<SkillFolderInstaller::Agent>& SkillFolderInstaller::agents() {
    static const QList<Agent> list{
        {QStringLiteral("Claude"),
         QStringLiteral(".claude"),
         {QStringLiteral("/opt/homebrew/bin/claude"), QStringLiteral("/usr/local/bin/claude")}},
        {QStringLiteral("Codex"),
         QStringLiteral(".codex"),
         {QStringLiteral("/opt/homebrew/bin/codex"), QStringLiteral("/usr/local/bin/codex")}},
        {QStringLiteral("Zed"), QStringLiteral(".agents"), {}},
    };
    return list;
}

QString SkillFolderInstaller::folderOf(const Agent& agent) const {
    const QString home = fs->homeDirectory();
    if (agent.label == QLatin1String("Claude"))
        return locations.claudeConfigDir(home);
    if (agent.label == QLatin1String("Codex"))
        return locations.codexHome(home);
    return home + u'/' + agent.configDir;
}

QList<SkillFolderInstaller::Agent> SkillFolderInstaller::presentAgents() const {
    QList<Agent> present;
    for (const auto& agent : agents())
        if (fs->fileExists(folderOf(agent)) ||
            std::any_of(agent.toolPaths.begin(), agent.toolPaths.end(),
                        [&](const QString& tool) { return fs->fileExists(tool); }))
            present << agent;
    return present;
}

void SkillFolderInstaller::copyFolder(const QString& source, const QString& destination) const {
    QStringList names = fs->contentsOfDirectory(source);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const QString from = source + u'/' + name;
        const QString to = destination + u'/' + name;
        const FileAttributes attributes = fs->attributesOfItem(from);
        const auto type = attributes.type;
        // A link is not copied; anything else that is not a folder is read as a file, which
        // refuses what is not one (a named pipe would be left out of the copy unnoticed).
        if (type == FileType::symbolicLink)
            continue;
        if (type == FileType::directory || (!type && isFolder(*fs, from))) {
            fs->createDirectory(to, true);
            copyFolder(from, to);
        } else {
            // A script keeps its execute bits; an agent's file is writable by its owner alone.
            fs->writeDataWithMode(fs->readData(from), to,
                                  attributes.posixPermissions.value_or(0644) & 0755);
        }
    }
}

WriterReport SkillFolderInstaller::install(const QString& source, const QString& name) const {
    if (source.isEmpty() || !isFolder(*fs, source))
        return {{QStringLiteral("Couldn't find the skill files for ") + name + u'.'}, false};
    if (const auto why = unusableName(name))
        return {{notInstalled(name, *why)}, false};
    if (const auto why = unloadable(*fs, source))
        return {{notInstalled(name, *why)}, false};
    if (const QString untold = locations.untoldFolders(); !untold.isEmpty())
        return {{untold}, false};
    const QList<Agent> present = presentAgents();
    if (present.isEmpty())
        return {{QStringLiteral("No AI agent is set up yet — nothing to install ") + name +
                 QStringLiteral(" into.")},
                true};

    QStringList installed;
    QStringList alreadyHad;
    QStringList broken;
    for (const auto& agent : present) {
        const QString agentFolder = folderOf(agent);
        const QString skills = agentFolder + QStringLiteral("/skills");
        const QString destination = skills + u'/' + name;
        removeUnfinishedCopies(agentFolder, name);
        removeUnfinishedCopies(skills, name);
        const CopyState state = stateOf(destination);
        if (state == CopyState::complete) {
            alreadyHad << agent.label;
            continue;
        }
        if (state != CopyState::missing) {
            // Not ours to delete: it may be the user's own work or link.
            broken << leftInPlace(shownFromHome(*fs, destination), state == CopyState::danglingLink,
                                  name, agent.label);
            continue;
        }
        const bool createdSkills = !entryExists(*fs, skills);
        // Built inside the skills folder, where the path leads (on another volume, perhaps),
        // so one rename on that file system puts it in place whole: neither a failure nor a
        // crash part-way leaves half a skill where a whole one belongs. The holder is hidden
        // and has no SKILL.md of its own, so no agent loads what is in it.
        const QString staging = skills + QStringLiteral("/.") + name +
                                QLatin1String(kUnfinishedInfix) + ownerTag() + u'-' +
                                QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const InFlight building(staging);
        try {
            fs->createDirectory(skills, true);
            fs->createDirectory(staging + u'/' + name, true);
            copyFolder(source, staging + u'/' + name);
            fs->moveItem(staging + u'/' + name, destination);
            installed << agent.label;
            removeQuietly(*fs, staging); // empty now; the next run tries again
        } catch (const std::exception& e) {
            undoBuild(*fs, staging, skills, createdSkills);
            // Named as the user knows it: where the skill goes, not where it was built.
            QString why = sentenceFor(e);
            why.replace(staging + u'/' + name, destination).replace(staging, skills);
            why.replace(destination, shownFromHome(*fs, destination))
                .replace(skills, shownFromHome(*fs, skills));
            return {{notInstalled(name, why)}, false};
        }
    }
    return installReport(name, installed, alreadyHad, broken);
}

SkillFolderInstaller::CopyState SkillFolderInstaller::stateOf(const QString& destination) const {
    if (!entryExists(*fs, destination))
        return CopyState::missing;
    if (!fs->fileExists(destination))
        return CopyState::danglingLink;
    return isRegularFile(*fs, destination + QStringLiteral("/SKILL.md")) ? CopyState::complete
                                                                         : CopyState::incomplete;
}

void SkillFolderInstaller::removeUnfinishedCopies(const QString& agentFolder,
                                                  const QString& name) const {
    const QString prefix = u'.' + name + QLatin1String(kUnfinishedInfix);
    QStringList entries;
    try {
        entries = fs->contentsOfDirectory(agentFolder);
    } catch (const Error&) {
        return; // no folder yet, so nothing of ours in it
    }
    for (const auto& entry : entries) {
        // Only a name this installer makes: the prefix, its builder's id (none before) and a
        // whole UUID. A copy that a running process builds is its own; one of this process
        // is no one's once no install here builds it.
        if (!entry.startsWith(prefix) || entry.size() < prefix.size() + 36 ||
            QUuid::fromString(QStringView(entry).right(36)).isNull())
            continue;
        const QStringView owner = QStringView(entry).mid(prefix.size()).chopped(36);
        const QStringView tag = owner.chopped(owner.isEmpty() ? 0 : 1);
        bool isNumber = false;
        const bool tagged = tag.left(tag.indexOf(u'.')).toLongLong(&isNumber) > 0 && isNumber;
        if (!owner.isEmpty() && (!tagged || !owner.endsWith(u'-')))
            continue;
        // Its builder is known by its id and when it started: an id a new process has since
        // taken does not keep the copy for ever.
        const bool ours = tagged && tag == ownerTag();
        if (tagged && !(ours ? !InFlight::holds(agentFolder + u'/' + entry) : ownerHasEnded(tag)))
            continue;
        try {
            fs->removeItem(agentFolder + u'/' + entry);
        } catch (const Error&) {
            // Tried again next time; it is out of the agents' sight meanwhile.
        }
    }
}

bool SkillFolderInstaller::isInstalled(const QString& slug) const {
    const QList<Agent> present = presentAgents();
    if (present.isEmpty())
        return false;
    return std::all_of(present.begin(), present.end(), [&](const Agent& agent) {
        return stateOf(folderOf(agent) + QStringLiteral("/skills/") + slug) == CopyState::complete;
    });
}

QString SkillFolderInstaller::cloneCommand(const QString& repoURL, const QString& folder,
                                           const QString& pin) {
    return QStringLiteral("git clone --filter=blob:none --no-checkout ") + shellQuote(repoURL) +
           u' ' + shellQuote(folder) + QStringLiteral(" && git -C ") + shellQuote(folder) +
           QStringLiteral(" checkout ") + shellQuote(pin);
}

WriterReport SkillFolderInstaller::installFetched(const AgentSkill& skill,
                                                  const AgentSkill::Source::Fetch& fetch,
                                                  ProcessRunning& process, const LineSink& onLine,
                                                  CancellableProcess* latch) const {
    WriterLog log(onLine);
    // Before anything is fetched: the clone's folder is named after the skill.
    if (const auto why = unusableName(skill.slug)) {
        log.add(notInstalled(skill.slug, *why));
        log.fail();
        return log.report();
    }
    const QString clone = fs->temporaryDirectory() + QStringLiteral("/tovr-skill-") + skill.slug +
                          u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    auto removeClone = [&] {
        try {
            if (entryExists(*fs, clone))
                fs->removeItem(clone);
        } catch (const Error&) {
        }
    };

    log.add(QStringLiteral("Fetching the ") + skill.displayName + QStringLiteral(" skill from ") +
            fetch.repo + QStringLiteral("…"));
    const qint32 code = runStreamedLoginShell(
        process, cloneCommand(cloneBase + fetch.repo, clone, fetch.pin),
        [&](const QString& line) { log.add(line); }, latch);
    if (code != 0) {
        log.add(QStringLiteral("Couldn't fetch ") + skill.slug + QStringLiteral(" from ") +
                fetch.repo + u'.');
        log.fail();
        removeClone();
        return log.report();
    }

    const WriterReport copied =
        install(folderInsideClone(*fs, clone, fetch.subpath).value_or(QString()), skill.slug);
    for (const auto& line : copied.lines)
        log.add(line);
    if (!copied.ok)
        log.fail();
    removeClone();
    return log.report();
}

WriterReport SkillFolderInstaller::installSkill(const AgentSkill& skill,
                                                const QString& resourcesDir,
                                                ProcessRunning& process, const LineSink& onLine,
                                                CancellableProcess* latch) const {
    if (const auto* fetch = skill.source.as<AgentSkill::Source::Fetch>())
        return installFetched(skill, *fetch, process, onLine, latch);

    WriterLog log(onLine);
    const QString folder = resourcesDir + QStringLiteral("/skills/") +
                           skill.source.as<AgentSkill::Source::Bundle>()->name;
    if (!isFolder(*fs, folder)) {
        log.add(QStringLiteral("Couldn't find the bundled ") + skill.slug +
                QStringLiteral(" skill in the app — this build may be missing its skill "
                               "resources."));
        log.fail();
        return log.report();
    }
    const WriterReport copied = install(folder, skill.slug);
    for (const auto& line : copied.lines)
        log.add(line);
    if (!copied.ok)
        log.fail();
    return log.report();
}

} // namespace tovr
