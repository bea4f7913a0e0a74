/*
 * Second audit stage, offering the Warp terminal. The static evaluate decides from the profile and
 * the optional TOVR context whether to show it or skip it. warpInstall picks a Warp install
 * through Homebrew, or Homebrew first and then Warp. The stage moves on after any finished install
 * and after the affiliate page opens.
 */
#include "shell/Stage2Terminal.h"

#include "model/ProductConfig.h"

namespace tovr {

namespace {

const QString kWarpCask = QStringLiteral("warp");

} // namespace

Stage2Terminal::Stage2Terminal(std::optional<TOVRAuditContext> tovr,
                               std::shared_ptr<URLOpening> urlOpener, QObject* parent)
    : AuditStage(QStringLiteral("stage_2_terminal"), std::move(urlOpener), parent),
      tovr_(std::move(tovr)) {}

StageOutcome Stage2Terminal::evaluate(const SystemProfile& profile) const {
    return evaluate(profile, tovr_);
}

StageOutcome Stage2Terminal::evaluate(const SystemProfile& profile,
                                      const std::optional<TOVRAuditContext>& tovr) {
    // An installed Warp skips the stage before any other check.
    if (profile.terminals.warp)
        return StageOutcome::skippedAlreadyOk;
    // Warp comes through Homebrew, which can't be installed on an Intel Mac.
    if (!profile.hasHomebrew() && !profile.canInstallHomebrew())
        return StageOutcome::skippedMissingBlocked;
    // With no context, a build_software next step or a school goal, the stage always shows;
    // otherwise only a likely developer sees it.
    if (!tovr || tovr->nextStep == QLatin1String("build_software") ||
        tovr->goal == QStringLiteral("school"))
        return StageOutcome::rendered;
    return profile.isLikelyDeveloper() ? StageOutcome::rendered
                                       : StageOutcome::skippedMissingBlocked;
}

Remediation Stage2Terminal::warpInstall(const SystemProfile& profile) {
    // Without Homebrew the remediation installs Homebrew first, then the Warp cask.
    return profile.hasHomebrew() ? Remediation::installWarpViaBrew(kWarpCask)
                                 : Remediation::installHomebrewThenWarp(kWarpCask);
}

QString Stage2Terminal::disclosure(const QString& displayName) {
    return QStringLiteral("We may earn a commission if you install Warp through ") + displayName +
           QStringLiteral(". Our recommendation is editorial.");
}

void Stage2Terminal::installWarp() {
    // The request goes through requestRemediation, which ignores it while the stage is busy.
    requestRemediation(warpInstall(profile()));
}

void Stage2Terminal::learnMore() {
    // A busy stage opens nothing and stays, since openOutbound returns false.
    if (openOutbound(QStringLiteral("Warp"), ProductConfig::current().urls.warpAffiliate))
        advance();
}

void Stage2Terminal::maybeLater() {
    skipByUser(QStringLiteral("stage_2_terminal"));
}

void Stage2Terminal::remediationEnded(RemediationOutcome::Kind end) {
    // Success and failure both advance without collecting the profile again; only a cancel keeps
    // the stage.
    if (end != RemediationOutcome::Kind::canceled)
        advance();
}

} // namespace tovr
