#pragma once

#include "platform/FileSystemOperating.h"
#include "platform/ToolLocations.h"
#include "services/WriterReport.h"

#include <memory>
#include <utility>

namespace tovr {

// Who gives a language's command in a new terminal: the first on the login shell's PATH.
struct AgentLanguageOwner {
    QString manager; // "nvm", "mise", "Homebrew", …; empty: nothing or the system's
    QString command; // the command found, as the user reads it ("~/.nvm/…/bin/node")
    bool operator==(const AgentLanguageOwner&) const = default;
};

// Who gives each language in a new terminal, from the login shell's PATH.
struct AgentLanguageOwners {
    bool pathKnown = false; // else nothing below is known but `temurinByJavaHome`
    AgentLanguageOwner node, python, ruby, java;
    // Two version managers give one language's command on that PATH.
    bool managersConflict = false;
    // JAVA_HOME as that shell exports it: as the user reads it (empty: unset), and whether a
    // folder is there.
    struct {
        QString shown;
        bool found = false;
    } javaHome;
    // ~/.zprofile sets JAVA_HOME with java_home, and that gives a Temurin JDK.
    bool temurinByJavaHome = false;
};

// Writes a managed note about this Mac's toolchain into the instruction file of each AI
// agent found (Claude Code's CLAUDE.md, Codex's AGENTS.md, each in the agent's own folder).
struct AgentEnvDoc {
    AgentEnvDoc(std::shared_ptr<FileSystemOperating> fs, ToolLocations locations)
        : fs(std::move(fs)), locations(std::move(locations)) {}

    std::shared_ptr<FileSystemOperating> fs;
    ToolLocations locations; // the agents' folders and zsh's start-up files

    using LanguageOwner = AgentLanguageOwner;
    using Owners = AgentLanguageOwners;

    // What is installed, worked out afresh on every call.
    struct DetectedTools {
        bool homebrewFound = false;
        bool pythonFound = false;
        bool miseFound = false;
        bool rustFound = false;
        bool javaFound = false;
        bool claudeFound = false;
        bool codexFound = false;
        bool operator==(const DetectedTools&) const = default;
    };

    DetectedTools detectTools() const;
    Owners findOwners() const;
    // What the agents' notes are, taken together: one is missing or says of the Mac what was
    // not found now and may be brought up to date (`needed`); one says what was not found now,
    // whether or not the user edited it (`stale`). Never fails.
    struct NoteState {
        bool needed = false;
        bool stale = false;
        bool operator==(const NoteState&) const = default;
    };
    NoteState noteState() const;
    // An agent is present whose instruction file lacks the note, or holds one, unedited, that
    // says of the Mac what was not found now. Never fails.
    bool isNeeded() const { return noteState().needed; }

    // Appends the note to the file of each agent found, after a backup, or restates in it what
    // was found where the note is there as we wrote it; a note the user edited and a file
    // that cannot be read are left alone, and the report is no success. Never throws.
    WriterReport document() const;
    // The note for what is installed; it ends with a line feed. `zprofile` and `zshrc` name
    // the start-up files zsh reads, as the user reads them.
    static QString render(const DetectedTools& tools, const Owners& owners = {},
                          const QString& zprofile = QStringLiteral("~/.zprofile"),
                          const QString& zshrc = QStringLiteral("~/.zshrc"));
    // Appends `section` to `path` unless it is there; adds the sentence for `label` to
    // `report` and clears its `ok` on failure.
    void writeSection(const QString& path, const QString& section, const QString& label,
                      WriterReport& report) const;

    // Every file that carries the note contains this phrase.
    static constexpr const char* kMarkerPhrase = "Tovrin — development environment";

private:
    bool hasBrewBinary(const QString& name) const;
    bool zprofileContains(const QString& text) const;
    // The note for `tools` on this Mac as it is now.
    QString sectionFor(const DetectedTools& tools) const;
    // The note's file in `folder`, and its label in messages.
    void documentIn(const QString& agent, const QString& folder, const QString& file,
                    const QString& section, WriterReport& report) const;
    // The file's UTF-8 text; a missing or unreadable file is empty.
    QString readOrEmpty(const QString& path) const;
};

} // namespace tovr
