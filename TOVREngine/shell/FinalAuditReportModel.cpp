/*
 * Backs the final report screen. The checklist is built from the screen's own fresh profile once
 * that has arrived, and from the flow's profile until then. appearTask starts a single background
 * profile, and finish tells the score card the screen is leaving before calling onDone_.
 */
#include "shell/FinalAuditReportModel.h"

#include "platform/SystemProfiler.h"
#include "ui/BackgroundCall.h"

namespace tovr {

FinalAuditReportModel::FinalAuditReportModel(ScreenContext context, SystemProfile initialProfile,
                                             std::function<void()> onDone, QObject* parent)
    : QObject(parent), context_(std::move(context)), initialProfile_(std::move(initialProfile)),
      onDone_(std::move(onDone)), card_(ProductConfig::current(), context_.userDefaults.get()) {}

FinalAuditReportModel::~FinalAuditReportModel() {
    // A profile still running when the model goes is canceled.
    if (profiling_)
        profiling_->cancel();
}

void FinalAuditReportModel::setInitialProfile(const SystemProfile& profile) {
    if (profile == initialProfile_)
        return;
    initialProfile_ = profile;
    // Once a fresh profile exists the screen shows it, so a new flow profile changes nothing
    // visible and emits no signal.
    if (!freshProfile_)
        Q_EMIT changed();
}

QList<FinalAuditReportModel::Row> FinalAuditReportModel::checklist(const SystemProfile& profile) {
    // Names end in a space: "Homebrew " plus "installed" gives "Homebrew installed".
    const auto tool = [](bool installed, const QString& name) {
        return Row{installed ? Mark::installed : Mark::missing,
                   name + (installed ? QStringLiteral("installed") : QStringLiteral("missing"))};
    };
    return {
        tool(profile.hasCommandLineTools(), QStringLiteral("Xcode Command Line Tools ")),
        tool(profile.hasHomebrew(), QStringLiteral("Homebrew ")),
        profile.terminals.warp
            ? Row{Mark::installed, QStringLiteral("Warp installed")}
            : Row{Mark::recommended, QString::fromUtf8("Try Warp \u2014 we recommend it")},
    };
}

void FinalAuditReportModel::cardSubmitted() {
    // A submission while the card is not shown is ignored.
    if (!card_.showsCard())
        return;
    card_.cardSubmitted();
    Q_EMIT changed();
}

void FinalAuditReportModel::appearTask() {
    // A fresh profile already held, or one being fetched, blocks a second, which keeps it to one
    // profile per screen.
    if (freshProfile_ || profiling_ || context_.services.isFixtureMode)
        return;
    const SystemProfiler profiler = context_.services.profiler(context_.environment);
    profiling_ = runInBackground(
        this, [profiler](WorkerTask&) { return profiler.profile(); },
        [this](SystemProfile profile) {
            // The task is dropped before the result is stored, so a later appearTask returns on
            // freshProfile_.
            profiling_.reset();
            freshProfile_ = std::move(profile);
            Q_EMIT changed();
        });
}

void FinalAuditReportModel::finish() {
    card_.leaving();
    if (onDone_)
        onDone_();
}

} // namespace tovr
