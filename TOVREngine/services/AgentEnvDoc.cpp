/*
 * Builds and writes the agent setup note, a Markdown section marked by kMarkerPhrase that tells
 * Claude (CLAUDE.md) and Codex (AGENTS.md) how this Mac's toolchain is arranged. detectTools looks
 * for tools at fixed paths, and findOwners walks the captured PATH to see which version manager
 * supplies each language. render turns both into text, and sectionFor chains these. noteState
 * compares that text with each agent's file without writing. document writes it through
 * writeSection, which restates an earlier note, appends to other content or creates the file,
 * retrying when the file changed in between.
 */
#include "services/AgentEnvDoc.h"

#include "model/catalogues/LanguageRow.h"
#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/PrivateFiles.h"
#include "platform/StartupFile.h"
#include "services/private/AgentNoteText.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <utility>

namespace tovr {

// Every read Error, whether a missing or an unreadable file, reads as empty text, so callers can't
// tell absence from an empty file.
QString AgentEnvDoc::readOrEmpty(const QString& path) const {
    try {
        return fs->readText(path);
    } catch (const Error&) {
        return {};
    }
}

bool AgentEnvDoc::hasBrewBinary(const QString& name) const {
    // Checks both Homebrew prefixes: /opt/homebrew on Apple silicon, /usr/local on Intel.
    return fs->fileExists("/opt/homebrew/bin/" + name) || fs->fileExists("/usr/local/bin/" + name);
}

bool AgentEnvDoc::zprofileContains(const QString& text) const {
    // When no start-up file path can be resolved, the answer is false.
    const auto zprofile = locations.startupFile(fs->homeDirectory(), QStringLiteral(".zprofile"));
    return zprofile && readOrEmpty(*zprofile).contains(text);
}

namespace {

// The version manager (or Homebrew) a folder on PATH belongs to; empty for the system's own
// folders and any other.
QString managerOfFolder(const QString& folder, const QString& home) {
    // Each part is matched right after the home folder, and the first match in list order wins.
    // For example, ~/.nvm/versions/node/v20/bin gives nvm.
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
        {QStringLiteral("/.sdkman/"), QStringLiteral("SDKMAN")},
        {QStringLiteral("/.jenv/"), QStringLiteral("jenv")},
    };
    // The trailing slash lets a manager's root folder itself match: ~/.volta becomes ~/.volta/ and
    // matches /.volta/.
    const QString inside = folder + u'/';
    for (const auto& [part, manager] : inHome)
        if (inside.startsWith(home + part))
            return manager;
    // Conda-family names match anywhere in the path, case-insensitively. For example,
    // /Users/x/Miniforge3/bin gives conda.
    for (const char* conda : {"conda", "miniforge", "mambaforge"})
        if (inside.contains(QLatin1String(conda), Qt::CaseInsensitive))
            return QStringLiteral("conda");
    // Checked after the home-based list, so a /mise/ segment anywhere else still counts as mise.
    if (inside.contains(u"/mise/")) // MISE_DATA_DIR moved
        return QStringLiteral("mise");
    // The prefixes are tested last, so /usr/local/miniconda/bin is still conda rather than
    // Homebrew.
    if (inside.startsWith(u"/opt/homebrew/") || inside.startsWith(u"/usr/local/"))
        return QStringLiteral("Homebrew");
    return {};
}

bool isVersionManager(const QString& manager) {
    // Homebrew is named as an owner but never counts as a version manager; empty means the
    // system's folders or an unknown one.
    return !manager.isEmpty() && manager != u"Homebrew";
}

// What the note says of Java: who gives `java` and what JAVA_HOME names in a new terminal,
// as far as that is known; empty where nothing of Java was found.
QString javaLine(const AgentEnvDoc::DetectedTools& tools, const AgentLanguageOwners& owners,
                 const QString& zprofile) {
    const QString home = owners.javaHome.shown;
    // A JAVA_HOME in the new-terminal environment that is not a folder on disk gets a warning,
    // ahead of every other Java line.
    if (owners.pathKnown && !home.isEmpty() && !owners.javaHome.found)
        return QStringLiteral("- Java: `JAVA_HOME` is `%1` in a new terminal, but there is no "
                              "JDK there.")
            .arg(home);
    // Next comes a version manager's java found first on PATH.
    if (owners.pathKnown && isVersionManager(owners.java.manager))
        return AgentNoteText::ownerLine(TOVRLanguage::java, owners.java);
    // Temurin chosen through the java_home line in ~/.zprofile, used when PATH is unknown or when
    // JAVA_HOME is also set.
    if (owners.temurinByJavaHome && (!owners.pathKnown || !home.isEmpty()))
        return QString::fromUtf8(LanguageRow::of(TOVRLanguage::java).noteLine);
    // Any other JAVA_HOME that exists is named as it is.
    if (owners.pathKnown && !home.isEmpty())
        return QStringLiteral("- Java: `JAVA_HOME` is `%1` in a new terminal.").arg(home);
    // Without a PATH there is no environment to read, so only the start-up file's mention of
    // JAVA_HOME is reported, naming that file.
    if (!owners.pathKnown && tools.javaFound)
        return QStringLiteral("- Java: `JAVA_HOME` is set in `%1`.").arg(zprofile);
    // Otherwise the note has no Java line.
    return {};
}

} // namespace

AgentEnvDoc::Owners AgentEnvDoc::findOwners() const {
    Owners owners;
    const QString javaHome = locations.environment.value(QStringLiteral("JAVA_HOME"));
    const auto path = locations.environment.constFind(QStringLiteral("PATH"));
    // An empty PATH counts as unknown, the same as a missing one.
    const bool pathKnown = path != locations.environment.cend() && !path->isEmpty();
    // Our Java fix's line, and the JDK it gives: a Temurin one.
    if (zprofileContains(QStringLiteral("/usr/libexec/java_home"))) {
        const QString jdks = QStringLiteral("/Library/Java/JavaVirtualMachines/");
        QStringList names;
        try {
            names = fs->contentsOfDirectory(jdks);
        } catch (const std::exception&) {
            // No JDK folder: no Temurin.
        }
        // With PATH known, the live JAVA_HOME must point into a temurin- folder. For example,
        // /Library/Java/JavaVirtualMachines/temurin-21.jdk/Contents/Home gives true. Without PATH,
        // any temurin-*.jdk folder in the JDK directory counts.
        owners.temurinByJavaHome =
            pathKnown ? javaHome.startsWith(jdks + QStringLiteral("temurin-"))
                      : std::any_of(names.cbegin(), names.cend(), [](const QString& name) {
                            return name.startsWith(u"temurin-") && name.endsWith(u".jdk");
                        });
    }
    // Without PATH only the Temurin answer is set; every other owner keeps its default and
    // pathKnown stays false.
    if (!pathKnown)
        return owners;
    owners.pathKnown = true;
    if (!javaHome.isEmpty())
        owners.javaHome = {shownFromHome(*fs, javaHome), isFolder(*fs, javaHome)};
    const QString home = fs->homeDirectory();
    const QList<std::pair<LanguageOwner*, QStringList>> languages{
        {&owners.node, {QStringLiteral("node")}},
        {&owners.python, {QStringLiteral("python3"), QStringLiteral("python")}},
        {&owners.ruby, {QStringLiteral("ruby")}},
        {&owners.java, {QStringLiteral("java")}},
    };
    // PATH folders are walked in order for each language; within a folder python3 is tried before
    // python.
    for (const auto& [owner, commands] : languages) {
        QSet<QString> managers;
        bool found = false;
        for (const QString& folder : path->split(u':', Qt::SkipEmptyParts)) {
            for (const QString& command : commands) {
                if (!fs->isExecutableFile(folder + u'/' + command))
                    continue;
                const QString manager = managerOfFolder(folder, home);
                // Only the first executable found is recorded as the owner, the one a new shell
                // would run. Later hits only add their managers.
                if (!found)
                    *owner = {manager, shownFromHome(*fs, folder + u'/' + command)};
                found = true;
                if (isVersionManager(manager))
                    managers.insert(manager);
            }
        }
        // Two different version managers supplying one language set the shared conflict flag, for
        // example node under both ~/.nvm and ~/.volta. Homebrew plus one manager does not, since
        // Homebrew is never inserted.
        owners.managersConflict = owners.managersConflict || managers.size() > 1;
    }
    return owners;
}

AgentEnvDoc::DetectedTools AgentEnvDoc::detectTools() const {
    const QString home = fs->homeDirectory();
    DetectedTools t;
    t.homebrewFound =
        fs->fileExists("/opt/homebrew/bin/brew") || fs->fileExists("/usr/local/bin/brew");
    // Python counts as found when uv is installed, through Homebrew or in ~/.local/bin; no python
    // binary is looked for.
    t.pythonFound = hasBrewBinary("uv") || fs->fileExists(home + "/.local/bin/uv");
    t.miseFound = hasBrewBinary("mise") || fs->fileExists(home + "/.local/bin/mise");
    // Rust counts by cargo in ~/.cargo/bin or by a mention of .cargo/bin in ~/.zprofile.
    t.rustFound = fs->fileExists(home + "/.cargo/bin/cargo") || zprofileContains(".cargo/bin");
    // Java here is only a mention of JAVA_HOME in ~/.zprofile; no JDK is checked.
    t.javaFound = zprofileContains("JAVA_HOME");
    // An agent counts as present by its binary, its config folder or its desktop app.
    t.claudeFound = hasBrewBinary("claude") || fs->fileExists(home + "/.local/bin/claude") ||
                    isFolder(*fs, locations.claudeConfigDir(home)) ||
                    fs->fileExists("/Applications/Claude.app");
    t.codexFound = hasBrewBinary("codex") || isFolder(*fs, locations.codexHome(home)) ||
                   fs->fileExists("/Applications/ChatGPT.app") ||
                   fs->fileExists("/Applications/Codex.app");
    return t;
}

QString AgentEnvDoc::sectionFor(const DetectedTools& tools) const {
    // findOwners runs on each call. The shown names of .zprofile and .zshrc fill the note's
    // closing paragraph.
    return render(tools, findOwners(),
                  StartupFile::of(*fs, locations, QStringLiteral(".zprofile")).shown,
                  StartupFile::of(*fs, locations, QStringLiteral(".zshrc")).shown);
}

AgentEnvDoc::NoteState AgentEnvDoc::noteState() const {
    const DetectedTools tools = detectTools();
    const QString home = fs->homeDirectory();
    const QString section = sectionFor(tools);
    NoteState state;
    // A missing marker, including a missing or unreadable file that reads as empty, means the note
    // is needed.
    const auto read = [&](const QString& path) {
        const QString text = readOrEmpty(path);
        if (!text.contains(QString::fromUtf8(kMarkerPhrase))) {
            state.needed = true;
        } else if (AgentNoteText::restated(text, section) != text) {
            state.stale = true;
            // The user's own words are theirs to bring up to date.
            state.needed = state.needed || !AgentNoteText::isEdited(text);
        }
    };
    // The flags accumulate across both files, so one file needing the note is enough.
    if (tools.claudeFound)
        read(locations.claudeConfigDir(home) + "/CLAUDE.md");
    if (tools.codexFound)
        read(locations.codexHome(home) + "/AGENTS.md");
    return state;
}

QString AgentEnvDoc::render(const DetectedTools& tools, const Owners& owners,
                            const QString& zprofile, const QString& zshrc) {
    // The first line holds kMarkerPhrase, which noteState and writeSection search for to recognise
    // a note of ours. The intro sentence speaks of conflicts only when PATH was read.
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
        // A manager equal to the row's own versionManager is not "another", so that language keeps
        // the row's standard line.
        return owners.pathKnown && isVersionManager(owner.manager) &&
               owner.manager != QLatin1String(own);
    };
    const auto& python = LanguageRow::of(TOVRLanguage::python);
    // Python gets either the other manager's owner line or, when uv was found, the row's standard
    // line, never both.
    if (othersOwn(owners.python, python.versionManager))
        lines << AgentNoteText::ownerLine(TOVRLanguage::python, owners.python);
    else if (tools.pythonFound)
        lines << QString::fromUtf8(python.noteLine);
    const bool nodeElsewhere =
        othersOwn(owners.node, LanguageRow::of(TOVRLanguage::node).versionManager);
    const bool rubyElsewhere =
        othersOwn(owners.ruby, LanguageRow::of(TOVRLanguage::ruby).versionManager);
    if (nodeElsewhere)
        lines << AgentNoteText::ownerLine(TOVRLanguage::node, owners.node);
    if (rubyElsewhere)
        lines << AgentNoteText::ownerLine(TOVRLanguage::ruby, owners.ruby);
    // The mise line is dropped only when both Node and Ruby belong to other managers. Otherwise it
    // is told which of the two it still covers.
    if (tools.miseFound && !(nodeElsewhere && rubyElsewhere))
        lines << AgentNoteText::miseLine(!nodeElsewhere, !rubyElsewhere);
    if (tools.rustFound)
        lines << QString::fromUtf8(LanguageRow::of(TOVRLanguage::rust).noteLine);
    if (const QString java = javaLine(tools, owners, zprofile); !java.isEmpty())
        lines << java;
    lines << QString()
          << QStringLiteral("PATH and tool activation live in `%1` (login shells, "
                            "including this agent's own subshells) and `%2` (interactive "
                            "mise activation). API keys go in `~/.env` (sourced by `%2`); "
                            "never hardcode a key.")
                 .arg(zprofile, zshrc)
          << QString();
    // The lines are joined without a trailing newline; writeSection adds one when it writes.
    return lines.join(u'\n');
}

void AgentEnvDoc::writeSection(const QString& path, const QString& section, const QString& label,
                               WriterReport& report) const {
    auto failed = [&](const Error& e) {
        report.lines << QStringLiteral("Couldn't write ") + label + QStringLiteral(": ") +
                            e.description();
        report.ok = false;
    };

    // Each attempt rereads the file, so a retry after a concurrent change builds on the newest
    // content. The loop ends by return or after kWriteAttempts tries.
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
        // The whole buffer is decoded at once. Any invalid byte sets hasError, and the file is
        // then refused and left untouched.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString old = original ? utf8(*original) : QString();
        if (utf8.hasError())
            return failed(SystemError(EILSEQ, shownFromHome(*fs, path) +
                                                  QStringLiteral(" is not UTF-8 text")));
        // A note of ours written before says what was found then: that is restated.
        const bool noted = old.contains(QString::fromUtf8(kMarkerPhrase));
        const QString restated = noted ? AgentNoteText::restated(old, section) : QString();
        // The file already matches the current section: nothing is written and report.ok is left
        // as it was.
        if (noted && restated == old) {
            report.lines << label + QStringLiteral(" already documents the setup — nothing to do.");
            return;
        }
        // The user's edit wins, but the note still says what is not so: no success.
        if (noted && AgentNoteText::isEdited(old)) {
            report.lines << QStringLiteral("Left the setup note in ") + label +
                                QStringLiteral(" as it is: you've edited it, and it no longer "
                                               "says how this Mac is set up.");
            report.ok = false;
            return;
        }

        try {
            // The parent folder is everything before the last slash in the path.
            fs->createDirectory(path.left(path.lastIndexOf(u'/')), true);
        } catch (const Error&) {
            // The write below fails and says why.
        }
        try {
            // An empty or absent file gets the section alone, checked against the original read,
            // which is absent when the file was missing.
            if (old.isEmpty()) {
                replaceIfUnchanged(*fs, path, (section + u'\n').toUtf8(), std::nullopt, original);
            } else {
                // A blank line always separates the user's text from the note: "abc" and "abc\n"
                // both become "abc\n\n" followed by the section.
                const QString separator =
                    old.endsWith(u'\n') ? QStringLiteral("\n") : QStringLiteral("\n\n");
                // Non-empty files are backed up. A note of ours is replaced by its restatement;
                // other content keeps its exact original bytes and gets the note appended.
                writeWithBackup(*fs, path,
                                noted ? restated.toUtf8()
                                      : *original + (separator + section + u'\n').toUtf8(),
                                std::nullopt, backupPathFor(*fs, path, *original), *original,
                                backupModeOf(*fs, path));
            }
        } catch (const SystemError& e) {
            // Only a ChangedMeanwhile system error is retried. Any other error, or one on the last
            // attempt, is reported.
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
        // A later attempt means another change landed between reads, and the report says it was
        // kept.
        if (attempt > 1)
            report.lines << keptAnotherChange(*fs, path);
        return;
    }
}

WriterReport AgentEnvDoc::document() const {
    // Locations that couldn't be resolved stop everything, with ok false.
    if (const QString untold = locations.untoldFolders(); !untold.isEmpty())
        return {{untold}, false};
    const DetectedTools tools = detectTools();
    // With no agent there is nothing to document, which counts as success.
    if (!tools.claudeFound && !tools.codexFound)
        return {{QStringLiteral("No AI agent (Claude or Codex) detected — skipping the agent "
                                "setup note.")},
                true};
    const QString home = fs->homeDirectory();
    // One section is rendered and used for both files, so they get identical text.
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
    // The label pairs the agent with the file's path as shown to the user, in parentheses.
    const QString path = folder + u'/' + file;
    writeSection(path, section, agent + QStringLiteral(" (") + shownFromHome(*fs, path) + u')',
                 report);
}

} // namespace tovr
