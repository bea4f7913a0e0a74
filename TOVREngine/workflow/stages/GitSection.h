#pragma once

#include "model/SetupProbeBundle.h"
#include "platform/FileSystemOperating.h"
#include "workflow/StageBodyPresenter.h"
#include "workflow/StageScope.h"

#include <QUrl>

#include <memory>

namespace tovr {

// The Git and GitHub stage: the Git name and e-mail while Git has none, and one install
// that stores the identity, adds the GitHub CLI and signs in to GitHub, each only when
// needed and possible, stopping at the first failure. Without Homebrew the GitHub CLI
// cannot come, so only the identity is offered, beside the way to Homebrew.
class GitSection {
public:
    GitSection(StageScope scope, std::shared_ptr<FileSystemOperating> fs);

    // Looks for Homebrew, as the stage body does; `readDisk` does it all at once (tests).
    DiskRead diskRead() { return homebrew_.diskRead(); }
    void readDisk() { homebrew_.readDisk(); }

    // What the user typed, kept by the workflow screen.
    void setName(const QString& name);
    void setEmail(const QString& email);
    QString typedName() const;
    QString typedEmail() const;

    SetupProbeBundle probes() const;
    // The name and e-mail fields, rather than the note that the identity is set.
    bool showsFields() const { return !probes().gitIdentitySet; }
    // The line shown instead of the fields.
    QString identityNote() const { return identityNote(probes()); }
    // The GitHub CLI is needed and Homebrew, which installs it, is missing.
    bool waitsForHomebrew() const { return waitsForHomebrew(probes(), homebrewInstalled()); }
    // Why the sign-in waits, and what can be done now; empty while it does not wait.
    QString homebrewNote() const;
    bool offersHomebrewFirst() const {
        return waitsForHomebrew() && homebrew_.canInstallHomebrew();
    }
    void installHomebrewFirst() { homebrew_.installHomebrewFirst(); }
    bool canSetUp() const {
        return canSetUp(probes(), typedName(), typedEmail(), homebrewInstalled());
    }
    QList<SetupRemediation> fixes() const {
        return fixes(probes(), typedName(), typedEmail(), homebrewInstalled());
    }
    // The stage's call to act: its button, and the title of the install it starts.
    static QString setUpTitle();
    // The button's words now: the call to act, or saving the identity alone.
    QString buttonTitle() const;
    void setUp();

    // "Create a GitHub account →".
    static QUrl accountURL() { return QUrl(QStringLiteral("https://github.com/signup")); }

    // Spaces and tabs at either end go; line breaks stay.
    static QString trimmed(const QString& text);
    static QString identityNote(const SetupProbeBundle& probes);
    static bool waitsForHomebrew(const SetupProbeBundle& probes, bool homebrewInstalled);
    static bool canSetUp(const SetupProbeBundle& probes, const QString& name, const QString& email,
                         bool homebrewInstalled);
    static QList<SetupRemediation> fixes(const SetupProbeBundle& probes, const QString& name,
                                         const QString& email, bool homebrewInstalled);

private:
    bool homebrewInstalled() const { return homebrew_.isHomebrewInstalled(); }

    StageScope scope_;
    StageBodyPresenter homebrew_; // the stage body's own Homebrew gating
};

} // namespace tovr
