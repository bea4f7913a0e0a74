#include "workflow/stages/GitSection.h"

#include "model/stages/SharedStage.h"
#include "platform/TextTrimming.h"
#include "workflow/SetupFlowModel.h"
#include "workflow/SetupSelections.h"

namespace tovr {

GitSection::GitSection(StageScope scope) : scope_(std::move(scope)) {}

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
    return scope_.model ? scope_.model->probes().value_or(SetupProbeBundle{}) : SetupProbeBundle{};
}

QString GitSection::setUpTitle() {
    return gitSetUpWords();
}

void GitSection::setUp() {
    if (canSetUp())
        scope_.requestInstall(QStringLiteral("git"), setUpTitle(), fixes(), false);
}

QString GitSection::trimmed(const QString& text) {
    return trimHorizontalWhitespace(text);
}

QString GitSection::identityNote(const SetupProbeBundle& probes) {
    // A git that already pushes has nothing left to sign in to.
    return probes.gitPushesToGitHub()
               ? QStringLiteral("Your Git name and email are already set, and Git already signs "
                                "in to GitHub.")
               : QStringLiteral("Your Git name and email are already set. Sign in to GitHub to "
                                "finish.");
}

bool GitSection::canSetUp(const SetupProbeBundle& probes, const QString& name,
                          const QString& email) {
    return probes.gitIdentitySet || (!trimmed(name).isEmpty() && !trimmed(email).isEmpty());
}

QList<SetupRemediation> GitSection::fixes(const SetupProbeBundle& probes, const QString& name,
                                          const QString& email) {
    QList<SetupRemediation> fixes;
    // A `gh` the probe could not see (a partial read, or it did not answer) is not installed
    // again.
    if (!probes.ghPresent && !probes.loginShellPartial &&
        !probes.unansweredPrograms.contains(QStringLiteral("gh")))
        fixes.append(SetupRemediation::installGh());
    const QString trimmedName = trimmed(name);
    const QString trimmedEmail = trimmed(email);
    if (!trimmedName.isEmpty() && !trimmedEmail.isEmpty())
        fixes.append(SetupRemediation::configureGit(trimmedName, trimmedEmail));
    // Signed in already, the sign-in only makes git use gh; a git that pushes keeps its way.
    if (!probes.gitPushesToGitHub())
        fixes.append(SetupRemediation::githubAuth());
    return fixes;
}

} // namespace tovr
