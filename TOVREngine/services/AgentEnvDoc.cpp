#include "services/AgentEnvDoc.h"

#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/PrivateFiles.h"
#include "platform/StartupFile.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace tovr {

QString AgentEnvDoc::readOrEmpty(const QString& path) const {
    try {
        return fs->readText(path);
    } catch (const Error&) {
        return {};
    }
}

bool AgentEnvDoc::hasBrewBinary(const QString& name) const {
    return fs->fileExists("/opt/homebrew/bin/" + name) || fs->fileExists("/usr/local/bin/" + name);
}

bool AgentEnvDoc::zprofileContains(const QString& text) const {
    const auto zprofile = locations.startupFile(fs->homeDirectory(), QStringLiteral(".zprofile"));
    return zprofile && readOrEmpty(*zprofile).contains(text);
}

namespace {

// The version manager (or Homebrew) a folder on PATH belongs to; empty for the system's own
// folders and any other.
QString managerOfFolder(const QString& folder, const QString& home) {
    static const QList<std::pair<QString, QString>> inHome{
        {QStringLiteral("/.nvm/"), QStringLiteral("nvm")},
        {QStringLiteral("/.local/share/mise/"), QStringLiteral("mise")},
        {QStringLiteral("/.asdf/"), QStringLiteral("asdf")},
        {QStringLiteral("/.pyenv/"), QStringLiteral("pyenv")},
        {QStringLiteral("/.rbenv/"), QStringLiteral("rbenv")},
        {QStringLiteral("/.rvm/"), QStringLiteral("RVM")},
        {QStringLiteral("/.nodenv/"), QStringLiteral("nodenv")},
        {QStringLiteral("/.volta/"), QStringLiteral("Volta")},
        {QStringLiteral("/.local/share/fnm/"), QStringLiteral("fnm")},
        {QStringLiteral("/.local/share/uv/"), QStringLiteral("uv")},
    };
    const QString inside = folder + u'/';
    for (const auto& [part, manager] : inHome)
        if (inside.startsWith(home + part))
            return manager;
    for (const char* conda : {"conda", "miniforge", "mambaforge"})
        if (inside.contains(QLatin1String(conda), Qt::CaseInsensitive))
            return QStringLiteral("conda");
    if (inside.contains(u"/mise/")) // MISE_DATA_DIR moved
        return QStringLiteral("mise");
    if (inside.startsWith(u"/opt/homebrew/") || inside.startsWith(u"/usr/local/"))
        return QStringLiteral("Homebrew");
    return {};
}

bool isVersionManager(const QString& manager) {
    return !manager.isEmpty() && manager != u"Homebrew";
}

// "Node / Ruby" or one of them: the languages that the mise line may speak for.
QString miseLine(bool node, bool ruby) {
    if (node && ruby)
        return QStringLiteral("- Node / Ruby: mise manages versions. `mise use node@<version>` / "
                              "`mise use ruby@<version>` per project (writes `mise.toml`); `mise "
                              "use -g <tool>@<version>` sets the global default.");
    const QString name = node ? QStringLiteral("Node") : QStringLiteral("Ruby");
    return QStringLiteral("- %1: mise manages versions. `mise use %2@<version>` per project "
                          "(writes `mise.toml`); `mise use -g <tool>@<version>` sets the global "
                          "default.")
        .arg(name, name.toLower());
}

QString ownerLine(const QString& language, const AgentEnvDoc::LanguageOwner& owner) {
    return QStringLiteral("- %1: %2 owns %1 in a new terminal (`%3`); use %2 for its versions.")
        .arg(language, owner.manager, owner.command);
}

const QString kIntro = QStringLiteral("This Mac's developer toolchain was configured by");
const QString kClosing = QStringLiteral("PATH and tool activation live in");

// A line the note writes about what this Mac has (edited or not): what was found restates it.
bool saysWhatWasFound(const QString& line) {
    static const QStringList starts{
        QStringLiteral("- Homebrew is the base package manager"),
        QStringLiteral("- Python: "),
        QStringLiteral("- Node: "),
        QStringLiteral("- Node / Ruby: "),
        QStringLiteral("- Ruby: "),
        QStringLiteral("- Rust: rustup"),
        QStringLiteral("- Java: Temurin"),
    };
    return line.startsWith(kIntro) || line.startsWith(kClosing) ||
           std::any_of(starts.cbegin(), starts.cend(),
                       [&](const QString& start) { return line.startsWith(start); });
}

// `text` with the lines our note (from its marker to its closing paragraph) states about the
// Mac put as `section` states them now, in their places; every other line stays where it is.
// `text` itself where it holds no note of ours.
QString withNoteRestated(const QString& text, const QString& section) {
    QStringList lines = text.split(u'\n');
    const QString marker = QStringLiteral("<!-- ") + QString::fromUtf8(AgentEnvDoc::kMarkerPhrase);
    qsizetype start = 0;
    while (start < lines.size() && !lines[start].startsWith(marker))
        ++start;
    qsizetype end = start;
    while (end < lines.size() && !lines[end].startsWith(kClosing))
        ++end;
    if (end >= lines.size())
        return text;
    QString intro, closing;
    QStringList list;
    for (const QString& line : section.split(u'\n')) {
        if (line.startsWith(kIntro))
            intro = line;
        else if (line.startsWith(kClosing))
            closing = line;
        else if (saysWhatWasFound(line))
            list << line;
    }
    QStringList block;
    qsizetype introAt = -1, listAt = -1;
    for (qsizetype i = start; i <= end; ++i) {
        const QString& line = lines[i];
        if (line.startsWith(kIntro)) {
            introAt = block.size();
            block << intro;
        } else if (i == end) {
            block << closing;
        } else if (!saysWhatWasFound(line)) {
            block << line;
        } else if (listAt < 0) {
            listAt = block.size();
        }
    }
    // A note that listed nothing gets its list after the intro and its blank line.
    if (listAt < 0)
        listAt = introAt < 0 ? block.size() - 1 : std::min(introAt + 2, block.size() - 1);
    for (qsizetype i = 0; i < list.size(); ++i)
        block.insert(listAt + i, list[i]);
    lines.remove(start, end - start + 1);
    for (qsizetype i = 0; i < block.size(); ++i)
        lines.insert(start + i, block[i]);
    return lines.join(u'\n');
}

} // namespace

AgentEnvDoc::Owners AgentEnvDoc::findOwners() const {
    Owners owners;
    const auto path = locations.environment.constFind(QStringLiteral("PATH"));
    if (path == locations.environment.cend() || path->isEmpty())
        return owners;
    owners.pathKnown = true;
    const QString home = fs->homeDirectory();
    const QList<std::pair<LanguageOwner*, QStringList>> languages{
        {&owners.node, {QStringLiteral("node")}},
        {&owners.python, {QStringLiteral("python3"), QStringLiteral("python")}},
        {&owners.ruby, {QStringLiteral("ruby")}},
    };
    for (const auto& [owner, commands] : languages) {
        QSet<QString> managers;
        bool found = false;
        for (const QString& folder : path->split(u':', Qt::SkipEmptyParts)) {
            for (const QString& command : commands) {
                if (!fs->isExecutableFile(folder + u'/' + command))
                    continue;
                const QString manager = managerOfFolder(folder, home);
                if (!found)
                    *owner = {manager, shownFromHome(*fs, folder + u'/' + command)};
                found = true;
                if (isVersionManager(manager))
                    managers.insert(manager);
            }
        }
        owners.managersConflict = owners.managersConflict || managers.size() > 1;
    }
    return owners;
}

AgentEnvDoc::DetectedTools AgentEnvDoc::detectTools() const {
    const QString home = fs->homeDirectory();
    DetectedTools t;
    t.homebrewFound =
        fs->fileExists("/opt/homebrew/bin/brew") || fs->fileExists("/usr/local/bin/brew");
    t.pythonFound = hasBrewBinary("uv") || fs->fileExists(home + "/.local/bin/uv");
    t.miseFound = hasBrewBinary("mise") || fs->fileExists(home + "/.local/bin/mise");
    t.rustFound = fs->fileExists(home + "/.cargo/bin/cargo") || zprofileContains(".cargo/bin");
    t.javaFound = zprofileContains("JAVA_HOME");
    t.claudeFound = hasBrewBinary("claude") || fs->fileExists(home + "/.local/bin/claude") ||
                    isFolder(*fs, locations.claudeConfigDir(home)) ||
                    fs->fileExists("/Applications/Claude.app");
    t.codexFound = hasBrewBinary("codex") || isFolder(*fs, locations.codexHome(home)) ||
                   fs->fileExists("/Applications/ChatGPT.app") ||
                   fs->fileExists("/Applications/Codex.app");
    return t;
}

QString AgentEnvDoc::sectionFor(const DetectedTools& tools) const {
    return render(tools, findOwners(),
                  StartupFile::of(*fs, locations, QStringLiteral(".zprofile")).shown,
                  StartupFile::of(*fs, locations, QStringLiteral(".zshrc")).shown);
}

bool AgentEnvDoc::isNeeded() const {
    const DetectedTools tools = detectTools();
    const QString home = fs->homeDirectory();
    const QString section = sectionFor(tools);
    // The note is missing, or says of the Mac what is no longer so.
    const auto lacks = [&](const QString& path) {
        const QString text = readOrEmpty(path);
        return !text.contains(QString::fromUtf8(kMarkerPhrase)) ||
               withNoteRestated(text, section) != text;
    };
    return (tools.claudeFound && lacks(locations.claudeConfigDir(home) + "/CLAUDE.md")) ||
           (tools.codexFound && lacks(locations.codexHome(home) + "/AGENTS.md"));
}

QString AgentEnvDoc::render(const DetectedTools& tools, const Owners& owners,
                            const QString& zprofile, const QString& zshrc) {
    QStringList lines{
        QStringLiteral("<!-- ") + QString::fromUtf8(kMarkerPhrase) +
            QStringLiteral(" (managed; you can edit the lines below) -->"),
        QStringLiteral("## Development environment (Tovrin)"),
        QString(),
        QStringLiteral("This Mac's developer toolchain was configured by Tovrin. ") +
            (!owners.pathKnown ? QString()
             : owners.managersConflict
                 ? QStringLiteral("More than one version manager is on PATH for a language: "
                                  "a new terminal uses the one named below. ")
                 : QStringLiteral("One owner per language (no conflicting version managers on "
                                  "PATH). ")) +
            QStringLiteral("When working in a project, drive per-project versions with the "
                           "manager that owns the language:"),
        QString(),
    };
    if (tools.homebrewFound)
        lines << QStringLiteral("- Homebrew is the base package manager (`brew`).");
    // Where the PATH was read, a language another version manager gives in a new terminal is
    // said to be that manager's (Homebrew's or the system's copy is no manager of versions).
    const auto othersOwn = [&](const LanguageOwner& owner, const char* own) {
        return owners.pathKnown && isVersionManager(owner.manager) &&
               owner.manager != QLatin1String(own);
    };
    if (othersOwn(owners.python, "uv"))
        lines << ownerLine(QStringLiteral("Python"), owners.python);
    else if (tools.pythonFound)
        lines << QStringLiteral("- Python: uv owns Python. `uv python install <version>`, `uv "
                                "venv` / `.venv`, `uv run`; pin per project with `uv python pin "
                                "<version>`. Do not use a Homebrew or system `python` for "
                                "projects.");
    const bool nodeElsewhere = othersOwn(owners.node, "mise");
    const bool rubyElsewhere = othersOwn(owners.ruby, "mise");
    if (nodeElsewhere)
        lines << ownerLine(QStringLiteral("Node"), owners.node);
    if (rubyElsewhere)
        lines << ownerLine(QStringLiteral("Ruby"), owners.ruby);
    if (tools.miseFound && !(nodeElsewhere && rubyElsewhere))
        lines << miseLine(!nodeElsewhere, !rubyElsewhere);
    if (tools.rustFound)
        lines << QStringLiteral("- Rust: rustup owns toolchains. `rustup default <toolchain>`, "
                                "`rustup toolchain install`, `cargo`.");
    if (tools.javaFound)
        lines << QStringLiteral("- Java: Temurin JDK via Homebrew; `JAVA_HOME` is set with "
                                "`/usr/libexec/java_home` (use `-v <N>` to select a version).");
    lines << QString()
          << QStringLiteral("PATH and tool activation live in `%1` (login shells, "
                            "including this agent's own subshells) and `%2` (interactive "
                            "mise activation). API keys go in `~/.env` (sourced by `%2`); "
                            "never hardcode a key.")
                 .arg(zprofile, zshrc)
          << QString();
    return lines.join(u'\n');
}

void AgentEnvDoc::writeSection(const QString& path, const QString& section, const QString& label,
                               WriterReport& report) const {
    auto failed = [&](const Error& e) {
        report.lines << QStringLiteral("Couldn't write ") + label + QStringLiteral(": ") +
                            e.description();
        report.ok = false;
    };

    for (int attempt = 1;; ++attempt) {
        // One read gives the text, the backup and what the file must still hold at the
        // rename: another program's change in between is never lost.
        std::optional<QByteArray> original;
        try {
            original = fs->readData(path);
        } catch (const Error& e) {
            // Missing is empty. A file that is there but unreadable is the user's and stays
            // as it is: writing our note would replace everything in it.
            if (entryExists(*fs, path))
                return failed(e);
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString old = original ? utf8(*original) : QString();
        if (utf8.hasError())
            return failed(SystemError(EILSEQ, shownFromHome(*fs, path) +
                                                  QStringLiteral(" is not UTF-8 text")));
        // A note of ours written before says what was found then: that is restated.
        const bool noted = old.contains(QString::fromUtf8(kMarkerPhrase));
        const QString restated = noted ? withNoteRestated(old, section) : QString();
        if (noted && restated == old) {
            report.lines << label + QStringLiteral(" already documents the setup — nothing to do.");
            return;
        }

        try {
            fs->createDirectory(path.left(path.lastIndexOf(u'/')), true);
        } catch (const Error&) {
            // The write below fails and says why.
        }
        try {
            if (old.isEmpty()) {
                replaceIfUnchanged(*fs, path, (section + u'\n').toUtf8(), std::nullopt, original);
            } else {
                const QString separator =
                    old.endsWith(u'\n') ? QStringLiteral("\n") : QStringLiteral("\n\n");
                writeWithBackup(*fs, path,
                                noted ? restated.toUtf8()
                                      : *original + (separator + section + u'\n').toUtf8(),
                                std::nullopt, backupPathFor(*fs, path, *original), *original,
                                backupModeOf(*fs, path));
            }
        } catch (const SystemError& e) {
            if (attempt < kWriteAttempts && ChangedMeanwhile::is(e))
                continue;
            return failed(e);
        } catch (const Error& e) {
            return failed(e);
        }
        report.lines << (noted ? QStringLiteral("Brought the setup note for %1 up to date with "
                                                "what this Mac has.")
                                     .arg(label)
                               : QStringLiteral("Documented your setup for ") + label + u'.');
        if (attempt > 1)
            report.lines << keptAnotherChange(*fs, path);
        return;
    }
}

WriterReport AgentEnvDoc::document() const {
    if (const QString untold = locations.untoldFolders(); !untold.isEmpty())
        return {{untold}, false};
    const DetectedTools tools = detectTools();
    if (!tools.claudeFound && !tools.codexFound)
        return {{QStringLiteral("No AI agent (Claude or Codex) detected — skipping the agent "
                                "setup note.")},
                true};
    const QString home = fs->homeDirectory();
    const QString section = sectionFor(tools);
    WriterReport report;
    if (tools.claudeFound)
        documentIn(QStringLiteral("Claude"), locations.claudeConfigDir(home),
                   QStringLiteral("CLAUDE.md"), section, report);
    if (tools.codexFound)
        documentIn(QStringLiteral("Codex"), locations.codexHome(home), QStringLiteral("AGENTS.md"),
                   section, report);
    return report;
}

void AgentEnvDoc::documentIn(const QString& agent, const QString& folder, const QString& file,
                             const QString& section, WriterReport& report) const {
    const QString path = folder + u'/' + file;
    writeSection(path, section, agent + QStringLiteral(" (") + shownFromHome(*fs, path) + u')',
                 report);
}

} // namespace tovr
