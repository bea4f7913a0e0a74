#pragma once

#include "model/SetupRemediationKindFwd.h"
#include "model/catalogues/LanguageDetector.h"
#include "model/catalogues/TOVRLanguage.h"

#include <QString>
#include <QStringList>

namespace tovr {

// What one language is, in one row: how it is found on the Mac, which fix installs it, what
// mise is asked for, and how the outcome checklist sees it. Adding a language is adding its
// case, its fix kind and its row; the build refuses a language without a row.
struct LanguageRow {
    // Reads the file system for the detector's tests; a listing that fails holds nothing.
    class Probe {
    public:
        explicit Probe(const FileSystemOperating& fs);
        // The folder under home lists at least one entry.
        bool listing(const QString& relative) const;
        bool home(std::initializer_list<const char*> relatives) const;
        bool absolute(std::initializer_list<const char*> paths) const;
        QStringList entries(const QString& path) const;

    private:
        QString inHome(const QString& relative) const;

        const FileSystemOperating& fs_;
        QString home_;
    };

    TOVRLanguage language;
    const char* raw;
    // The checkbox label.
    const char* displayName;
    // The detector's tests, in order; the first that holds decides.
    LanguageDetector::Status (*detect)(const Probe&);
    // The fix when it is the only language chosen, and when mise comes in anyway.
    SetupRemediationKind install;
    SetupRemediationKind installAlongsideMise;
    // What `mise use -g` is asked for, and a command that must succeed first in the same
    // shell line; empty where mise does not install it.
    const char* toolSpec = "";
    const char* firstCommand = "";
    // The outcome checklist's command in the login shell, and its line when that succeeds.
    const char* checklistCommand;
    const char* checklistLine;
    // Whether the checklist asks only once `mise --version` answered.
    bool checkedThroughMise = false;
    // Where the line stands among the checklist's languages.
    int checklistPlace;
    // Installed before mise, which the others may need.
    bool installsBeforeMise = false;
    // How the languages stage and the agents' setup note speak of it: its name in a sentence,
    // the version manager set up for it where that is advisable (empty: none), and the note's
    // line for a Mac where this app's install gives it (empty where the mise line speaks).
    const char* sentenceName;
    const char* versionManager = "";
    const char* noteLine = "";

    bool needsMise() const;

    static const LanguageRow& of(TOVRLanguage language);
    // The row whose mise fix is `kind`; absent for a kind that is no language's mise fix.
    static const LanguageRow* installedThroughMise(SetupRemediationKind kind);
    // Every row, in install order.
    static QList<const LanguageRow*> inInstallOrder();
    static QList<const LanguageRow*> inChecklistOrder();
    // "uv for Python, mise for Node and Ruby and Rust": each version manager with the
    // languages it is set up for, in install order.
    static QString versionManagersSentence();
};

} // namespace tovr
