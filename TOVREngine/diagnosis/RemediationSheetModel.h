#pragma once

#include "diagnosis/RemediationOutcome.h"
#include "model/Remediation.h"
#include "ui/ScreenContext.h"

#include <QObject>

#include <functional>
#include <memory>

namespace tovr {

class RemediationWorkers;
class StreamingRemediationModel;
class ZprofileDiffSheetModel;

// What the remediation sheet carries out, built over the screen's services: the ~/.zprofile
// review for the two JAVA_HOME block cases, the streaming run for every other. Its one
// outcome goes to the sheet; until the run has returned, the page under the sheet stays where
// it is. GUI thread only.
class RemediationSheetModel : public QObject {
    Q_OBJECT

public:
    using Report = std::function<void(const RemediationOutcome&)>;

    // `workers` are what the run calls; null: the live ones over the context's services.
    RemediationSheetModel(const ScreenContext& context, const Remediation& remediation,
                          std::shared_ptr<RemediationWorkers> workers = nullptr,
                          QObject* parent = nullptr);

    // Exactly one of the two is set.
    StreamingRemediationModel* streaming() const { return streaming_; }
    ZprofileDiffSheetModel* zprofile() const { return zprofile_; }

    // Where the outcome goes; set before `start`.
    void setOnFinish(Report report) { onFinish_ = std::move(report); }
    // Starts the run, or loads the review's preview.
    void start();
    // Ends a run as its Cancel does; the review has no run to end.
    void cancel();

private:
    void report(const RemediationOutcome& outcome);

    Report onFinish_;
    StreamingRemediationModel* streaming_ = nullptr;
    ZprofileDiffSheetModel* zprofile_ = nullptr;
};

} // namespace tovr
