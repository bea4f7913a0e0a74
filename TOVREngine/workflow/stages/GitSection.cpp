/*
 * Works out the Git stage from three sources: the workflow model's probes, the name and email kept
 * in the shared selections, and the Homebrew check of the embedded stage-body presenter. The
 * static predicates take every input as an argument, and the header's instance wrappers pass them
 * the current values on each call, so nothing is cached here. setUp requests one install built by
 * fixes, in this order: identity, then gh, then the GitHub sign-in.
 */
#include "workflow/stages/GitSection.h"

#include "model/stages/SharedStage.h"
#include "platform/TextTrimming.h"
#include "workflow/SetupFlowModel.h"
#include "workflow/SetupSelections.h"

namespace tovr {

// scope_ copies the parameter before homebrew_ receives it moved; members initialize in
// declaration order, scope_ first, so the copy is made before the move.
GitSection::GitSection(StageScope scope, std::shared_ptr<FileSystemOperating> fs)
    : scope_(scope), homebrew_(std::move(scope), std::move(fs)) {}

// Without selections the typed text is dropped, and typedName and typedEmail then read empty.
void GitSection::setName(const QString& name) {
    if (scope_.selections)
        scope_.selections->gitName = name;
}

void GitSection::setEmail(const QString& email) {
    if (scope_.selections)
        scope_.selections->gitEmail = email;
}

QString GitSection::typedName() const {
    return scope_.selections ? scope_.selections->gitName : QString();
}

QString GitSection::typedEmail() const {
    return scope_.selections ? scope_.selections->gitEmail : QString();
}

SetupProbeBundle GitSection::probes() const {
    // With no model, or no probe result yet, this falls back to a default-built bundle, so callers
    // always get a bundle.
    return scope_.model ? scope_.model->probes().value_or(SetupProbeBundle{}) : SetupProbeBundle{};
}

QString GitSection::setUpTitle() {
    return gitSetUpWords();
}

QString GitSection::buttonTitle() const {
    // While waiting for Homebrew the button only saves the identity, so it borrows a configureGit
    // fix's title; that fix is built with an empty name and email just to read its title.
    return waitsForHomebrew() ? SetupRemediation::configureGit({}, {}).title() : setUpTitle();
}

QString GitSection::homebrewNote() const {
    if (!waitsForHomebrew())
        return {};
    // A Mac where Homebrew is retired can't wait it out, so the note says sign-in isn't offered
    // rather than asking for Homebrew; in both cases showsFields picks the wording for whether the
    // identity fields are on screen.
    if (homebrew_.homebrewRetiredHere()) {
        const QString why = QStringLiteral("Signing in to GitHub needs the GitHub CLI, which "
                                           "installs with Homebrew, and Homebrew no longer "
                                           "installs on Intel Macs. ");
        return why + (showsFields() ? QStringLiteral("Your name and email can be saved now; "
                                                     "signing in isn't offered here.")
                                    : QStringLiteral("Signing in isn't offered here, so skip "
                                                     "this step."));
    }
    const QString why = QStringLiteral("Signing in to GitHub needs the GitHub CLI, which installs "
                                       "with Homebrew, and Homebrew isn't installed yet. ");
    return why + (showsFields() ? QStringLiteral("Your name and email can be saved now; install "
                                                 "Homebrew first to sign in, or skip.")
                                : QStringLiteral("Install Homebrew first, or skip."));
}

void GitSection::setUp() {
    // canSetUp is checked again so that a press on a stale button does nothing. This passes false,
    // as the stop-at-first-failure grouped install does, while the go-on-past-failure installs
    // pass true.
    if (canSetUp())
        scope_.requestInstall({}, buttonTitle(), fixes(), false);
}

QString GitSection::trimmed(const QString& text) {
    return trimHorizontalWhitespace(text);
}

// Only shown while Git already has an identity, in place of the fields.
QString GitSection::identityNote(const SetupProbeBundle& probes) {
    // A git that already pushes has nothing left to sign in to.
    return probes.gitPushesToGitHub()
               ? QStringLiteral("Your Git name and email are already set, and Git already signs "
                                "in to GitHub.")
               : QStringLiteral("Your Git name and email are already set. Sign in to GitHub to "
                                "finish.");
}

namespace {

// A `gh` the probe could not see (a partial read, or it did not answer) is not installed again.
bool needsGh(const SetupProbeBundle& probes) {
    // Example: with ghPresent false but loginShellPartial true, this is false, so no installGh fix
    // is added and the stage doesn't wait for Homebrew.
    return !probes.ghPresent && !probes.loginShellPartial &&
           !probes.unansweredPrograms.contains(QStringLiteral("gh"));
}

} // namespace

bool GitSection::waitsForHomebrew(const SetupProbeBundle& probes, bool homebrewInstalled) {
    // Example: no Homebrew, gh absent and fully probed, and git not pushing: this waits. If git
    // already pushes to GitHub, nothing needs gh, so there is no wait.
    return !homebrewInstalled && needsGh(probes) && !probes.gitPushesToGitHub();
}

bool GitSection::canSetUp(const SetupProbeBundle& probes, const QString& name, const QString& email,
                          bool homebrewInstalled) {
    // Both fields must be non-empty after trimming; a name of only spaces counts as not typed.
    const bool typed = !trimmed(name).isEmpty() && !trimmed(email).isEmpty();
    // Waiting for Homebrew, only the identity can be saved.
    if (waitsForHomebrew(probes, homebrewInstalled))
        return typed;
    // When not waiting, an identity Git already has is enough to start; otherwise the typed one is
    // needed.
    return probes.gitIdentitySet || typed;
}

QList<SetupRemediation> GitSection::fixes(const SetupProbeBundle& probes, const QString& name,
                                          const QString& email, bool homebrewInstalled) {
    QList<SetupRemediation> fixes;
    // The identity first: it is saved whatever becomes of the GitHub CLI and the sign-in.
    const QString trimmedName = trimmed(name);
    const QString trimmedEmail = trimmed(email);
    if (!trimmedName.isEmpty() && !trimmedEmail.isEmpty())
        fixes.append(SetupRemediation::configureGit(trimmedName, trimmedEmail));
    // Waiting for Homebrew, the list ends at the identity, which may leave it empty.
    if (waitsForHomebrew(probes, homebrewInstalled))
        return fixes;
    if (needsGh(probes))
        fixes.append(SetupRemediation::installGh());
    // Signed in already, the sign-in only makes git use gh; a git that pushes keeps its way.
    if (!probes.gitPushesToGitHub())
        fixes.append(SetupRemediation::githubAuth());
    return fixes;
}

} // namespace tovr
