#pragma once

#include "workflow/SetupFlowModel.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace tovr {

// The flow's hand-off to the install sheet: the one approved install, the sheet's model for
// it, the sheet's report, and the re-probe of the install's stage that follows. Owned by
// SetupFlowModel; GUI thread only.
class SetupInstallHandOff {
public:
    using PendingInstall = SetupFlowModel::PendingInstall;

    explicit SetupInstallHandOff(SetupFlowModel& flow) : flow_(flow) {}

    const std::optional<PendingInstall>& pending() const { return pending_; }
    bool request(PendingInstall install);
    std::unique_ptr<SetupActionProgressModel> makeSheetModel() const;
    void finish(SetupActionOutcome outcome, const QString& failureReport);

    // The stage of that domain is being probed again after its install.
    bool isRefreshing(const QString& domainID) const {
        return refreshingDomains_.contains(domainID);
    }
    QString stageFailure(const QString& domainID) const { return stageFailures_.value(domainID); }
    // A new run: no install has failed in it.
    void forgetFailures() { stageFailures_.clear(); }

private:
    void refreshProbes(const QString& domainID);
    void rereadStartupFiles();

    SetupFlowModel& flow_;
    std::optional<PendingInstall> pending_;
    QMap<QString, QString> stageFailures_; // by domain
    QSet<QString> refreshingDomains_;
};

} // namespace tovr
