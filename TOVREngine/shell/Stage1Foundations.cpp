/*
 * First audit stage: it shows while Homebrew or the Command Line Tools are missing, or while macOS
 * on Apple silicon is two or more releases behind the reference. Its static helpers build the
 * screen's blocks and text from a profile. Installing Homebrew goes through requestRemediation,
 * and remediationEnded decides whether the stage stays, advances, or first waits for a fresh
 * profile.
 */
#include "shell/Stage1Foundations.h"

#include "model/ProductConfig.h"
#include "services/HomebrewInstaller.h"

#include <QPointer>

#include <algorithm>

namespace tovr {

Stage1Foundations::Stage1Foundations(std::function<void(std::function<void()>)> onProfileRefresh,
                                     std::shared_ptr<URLOpening> urlOpener, QObject* parent)
    : AuditStage(QStringLiteral("stage_1_foundations"), std::move(urlOpener), parent),
      onProfileRefresh_(std::move(onProfileRefresh)) {}

qint64 Stage1Foundations::releasesBehind(qint64 major) {
    // Releases counted as Apple shipped them: after 15 came 26, and 16 to 25 never were.
    static constexpr qint64 kLastBeforeJump = 15, kSkipped = 10;
    // Worked values: ordinal(26) is 16, ordinal(15) is 15 and ordinal(14) is 14, so 15 is one
    // behind and 14 two; 16 to 25 all map to 15, and 27 gives 17, or -1 behind.
    const auto ordinal = [](qint64 m) {
        return m > kLastBeforeJump + kSkipped ? m - kSkipped : std::min(m, kLastBeforeJump);
    };
    return ordinal(kReferenceMajorRelease) - ordinal(major);
}

bool Stage1Foundations::isMacOSBehind(const SystemProfile& profile) {
    // An Intel Mac is never counted as behind; macOS 14 on Apple silicon is two behind and counts.
    return profile.architecture == Architecture::appleSilicon &&
           releasesBehind(profile.macosVersion.majorVersion) >= 2;
}

StageOutcome Stage1Foundations::evaluate(const SystemProfile& profile) const {
    const bool missing = !profile.hasHomebrew() || !profile.hasCommandLineTools();
    return missing || isMacOSBehind(profile) ? StageOutcome::rendered
                                             : StageOutcome::skippedAlreadyOk;
}

Stage1Foundations::Blocks Stage1Foundations::blocks(const SystemProfile& profile) {
    Blocks blocks;
    // The Command Line Tools are named only when Homebrew is present; with both present the tool
    // block stays none.
    if (!profile.hasHomebrew())
        blocks.tool =
            profile.canInstallHomebrew() ? ToolBlock::homebrew : ToolBlock::homebrewUnavailable;
    else if (!profile.hasCommandLineTools())
        blocks.tool = ToolBlock::commandLineTools;
    blocks.macOSBehind = isMacOSBehind(profile);
    return blocks;
}

QString Stage1Foundations::homebrewInstallCommand() {
    // Gives /bin/bash -c "$(curl -fsSL <script URL>)", so the shell fetches the script and runs
    // it.
    return QStringLiteral("/bin/bash -c \"$(curl -fsSL ") +
           HomebrewInstaller::defaultInstallScriptURL().toString() + QStringLiteral(")\"");
}

QString Stage1Foundations::homebrewUnavailableNote(const SystemProfile& profile) {
    QString note = QStringLiteral("Homebrew's installer now stops on Intel Macs, so we won't "
                                  "offer it here. Everything that doesn't need Homebrew still "
                                  "works.");
    // The Command Line Tools sentence is added only when they are missing.
    if (!profile.hasCommandLineTools())
        note += QStringLiteral(" Apple's Command Line Tools install without it: run "
                               "`xcode-select --install` in Terminal.");
    return note;
}

void Stage1Foundations::installHomebrew() {
    // An Intel Mac gets no install request even if the button is pressed.
    if (!profile().canInstallHomebrew())
        return;
    requestRemediation(Remediation::installHomebrew());
}

void Stage1Foundations::maybeLater() {
    skipByUser(QStringLiteral("stage_1_foundations"));
}

void Stage1Foundations::continueOn() {
    // A busy stage ignores Continue.
    if (!isBusy())
        advance();
}

void Stage1Foundations::openCommandLineToolsArticle() {
    openOutbound(QStringLiteral("Xcode CLT install guide"),
                 ProductConfig::current().urls.commandLineTools);
}

void Stage1Foundations::openMacOSUpgradeGuide() {
    openOutbound(QStringLiteral("macOS upgrade guide"), ProductConfig::current().urls.macosUpgrade);
}

void Stage1Foundations::remediationEnded(RemediationOutcome::Kind end) {
    switch (end) {
    // A canceled install keeps the stage on screen; a failed one moves on without collecting the
    // profile again.
    case RemediationOutcome::Kind::canceled:
        return;
    case RemediationOutcome::Kind::failure:
        advance();
        return;
    case RemediationOutcome::Kind::success:
        break;
    }
    if (!onProfileRefresh_) {
        advance();
        return;
    }
    // Busy until the fresh profile is in: no second install, no skip racing the advance.
    setRefreshing(true);
    // The QPointer lets a refresh that ends after the stage is destroyed do nothing.
    onProfileRefresh_([self = QPointer<Stage1Foundations>(this)] {
        if (!self)
            return;
        self->setRefreshing(false);
        self->advance();
    });
}

} // namespace tovr
