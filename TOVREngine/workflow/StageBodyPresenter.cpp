/*
 * Decides what a fixable stage body shows and turns its buttons into model calls. A snapshot of
 * the model's profile, probes and refreshing flag is compared in probedAgain, so the body knows
 * when to read the disk again. The Homebrew lookup runs off the GUI thread and its result is
 * applied back on it, feeding isHomebrewInstalled and so the banner. Every action first checks
 * canAct.
 */
#include "workflow/StageBodyPresenter.h"
#include "platform/FileChecks.h"

#include "model/StageID.h"
#include "model/stages/SharedStage.h"
#include "platform/WorkerTask.h"
#include "ui/BackgroundCall.h"
#include "workflow/SetupFlowModel.h"

namespace tovr {

StageBodyPresenter::StageBodyPresenter(StageScope scope, std::shared_ptr<FileSystemOperating> fs)
    : scope_(std::move(scope)), fs_(std::move(fs)) {
    // This snapshot is the baseline probedAgain compares against; without a model the fields stay
    // empty and false.
    if (scope_.model) {
        readProfile_ = scope_.model->profile();
        readProbes_ = scope_.model->probes();
        wasRefreshing_ = scope_.model->isRefreshing();
    }
}

DiskRead StageBodyPresenter::diskRead() {
    // The worker half captures its own copy of the file-system pointer, and only the returned
    // apply step writes to the presenter, so the field is set on the GUI thread.
    return [this, fs = fs_]() -> DiskApply {
        const bool found = fs && homebrewExecutable(*fs).has_value();
        return [this, found] { brewExecutableFound_ = found; };
    };
}

void StageBodyPresenter::readDiskInBackground(QObject* owner, QList<DiskRead> more,
                                              std::function<void()> applied) {
    // This presenter's own read goes first, so its apply runs before those of the caller's reads.
    more.prepend(diskRead());
    // Cancelling the running task keeps an older read from applying over a newer one.
    if (diskTask_)
        diskTask_->cancel();
    diskTask_ = runInBackground(
        owner,
        [reads = std::move(more)](WorkerTask&) {
            QList<DiskApply> applies;
            for (const DiskRead& read : reads)
                applies.append(read());
            return applies;
        },
        [applied = std::move(applied)](QList<DiskApply> applies) {
            for (const DiskApply& apply : applies)
                apply();
            applied();
        });
}

bool StageBodyPresenter::probedAgain() {
    if (!scope_.model)
        return false;
    const bool refreshing = scope_.model->isRefreshing();
    // True only on the call that sees refreshing go from true to false; the flag is stored on
    // every call, so a finished refresh is reported once.
    const bool finished = wasRefreshing_ && !refreshing;
    wasRefreshing_ = refreshing;
    // Profile and probes are compared by value; any change, or a finished refresh, stores the new
    // pair as read and returns true.
    if (!finished && scope_.model->profile() == readProfile_ &&
        scope_.model->probes() == readProbes_)
        return false;
    readProfile_ = scope_.model->profile();
    readProbes_ = scope_.model->probes();
    return true;
}

bool StageBodyPresenter::needsHomebrew() const {
    return scope_.model &&
           !scope_.model->config().spinePolicy.homebrewIndependentDomains.contains(scope_.stage);
}

bool StageBodyPresenter::isHomebrewInstalled() const {
    // The profile's Homebrew prefix decides first; only without it does the disk read count, and
    // that stays false until a read has been applied.
    if (scope_.model && scope_.model->profile() && scope_.model->profile()->homebrewPrefix)
        return true;
    return brewExecutableFound_;
}

bool StageBodyPresenter::hasHomebrewStage() const {
    return scope_.model && scope_.model->workflowStep(toRaw(StageID::homebrew)).has_value();
}

bool StageBodyPresenter::canInstallHomebrew() const {
    return hasHomebrewStage() && !homebrewRetiredHere();
}

bool StageBodyPresenter::homebrewRetiredHere() const {
    return scope_.model && scope_.model->profile() &&
           !scope_.model->profile()->canInstallHomebrew();
}

QString StageBodyPresenter::bannerText() const {
    if (homebrewRetiredHere())
        return QString::fromUtf8("This step installs with Homebrew, which no longer installs on "
                                 "Intel Macs. Skip it — the steps that don't need Homebrew "
                                 "still work.");
    return QStringLiteral("This step installs with Homebrew, which isn't installed yet. Install "
                          "Homebrew first, or skip.");
}

std::optional<SpineRenderPolicy::SpecialStageKind> StageBodyPresenter::specialKind() const {
    if (!scope_.model)
        return std::nullopt;
    const auto& special = scope_.model->config().spinePolicy.specialStages;
    const auto it = special.constFind(scope_.stage);
    if (it == special.constEnd())
        return std::nullopt;
    return *it;
}

bool StageBodyPresenter::showsSection() const {
    if (showsBanner())
        return false;
    if (!scope_.model)
        return true;
    const StageID stage = scope_.stage;
    const auto& probes = scope_.model->probes();
    if (!probes)
        return true;
    // For the MCP and skills stages, any entry in loginShellUnread hides the section; for every
    // stage, a login shell that ends early for it hides it too. With no model or no probes yet,
    // the section shows.
    const bool writesToolFolders = stage == StageID::mcp || stage == StageID::skills;
    return !(writesToolFolders && !probes->loginShellUnread.isEmpty()) &&
           !shellEndedFor(stage, *probes);
}

QList<SetupRemediation> StageBodyPresenter::fixes() const {
    if (!scope_.model || showsBanner())
        return {};
    const auto& profile = scope_.model->profile();
    const auto& probes = scope_.model->probes();
    if (!profile || !probes)
        return {};
    return scope_.model->plugins().spineProvider->remediations(scope_.domainID(), *profile,
                                                               *probes);
}

QList<StageBodyPresenter::FixRow>
StageBodyPresenter::fixRows(const QList<SetupRemediation>& fixes) const {
    QList<FixRow> rows;
    if (!scope_.model)
        return rows;
    const auto& policy = scope_.model->config().spinePolicy;
    for (const auto& fix : fixes)
        rows.append({fix.id(), fix.title(), scope_.model->namingUsersFiles(caption(policy, fix))});
    return rows;
}

QString StageBodyPresenter::caption(const SpineRenderPolicy& policy, const SetupRemediation& fix) {
    const auto it = policy.remediationCaptions.constFind(fix.id());
    // A caption present in the policy map is used even when it is empty, and then the row shows no
    // caption.
    return it != policy.remediationCaptions.constEnd() ? *it : fix.detail();
}

void StageBodyPresenter::installFix(const QString& fixID) {
    if (!canAct())
        return;
    // The fix is looked up in a freshly computed fixes() list, not in rows drawn earlier, so a
    // button for a fix that is no longer offered finds nothing.
    for (const auto& fix : fixes()) {
        if (fix.id() != fixID)
            continue;
        // The offer is recorded as selected before the install is requested; the install carries
        // only this fix and stops at a failure.
        scope_.model->recordOfferSelected(scope_.domainID());
        scope_.requestInstall(fix, fix.title(), {fix}, false);
        return;
    }
}

void StageBodyPresenter::skip() {
    if (canAct())
        scope_.model->recordOfferDismissed(scope_.domainID());
}

void StageBodyPresenter::installHomebrewFirst() {
    if (canAct() && canInstallHomebrew())
        scope_.model->setStep(SetupFlowModel::Step::stage(toRaw(StageID::homebrew)));
}

} // namespace tovr
