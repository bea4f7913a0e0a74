#pragma once

#include "model/OutcomeAuditSection.h"
#include "model/SetupVerificationResult.h"
#include "model/catalogues/AgentSkill.h"
#include "model/catalogues/MCPServer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace tovr {

class FileSystemOperating;
class ProcessRunning;
class SetupFlowModel;
class WorkerTask;
struct SystemProfile;
struct ToolLocations;

// The flow's end: the verification, the checklist of what the Mac now has, the example
// projects and apps it opens, the outcome answer and the score card's. Owned by
// SetupFlowModel; GUI thread only.
class SetupOutcome {
public:
    explicit SetupOutcome(SetupFlowModel& flow) : flow_(flow) {}

    const std::optional<SetupVerificationResult>& verifyResult() const { return verifyResult_; }
    const QList<OutcomeAuditSection>& outcomeAudit() const { return outcomeAudit_; }
    int verificationsDone() const { return verificationsDone_; }
    bool answersTryAgain() const { return answersTryAgain_; }
    const QStringList& exampleFolders() const { return exampleFolders_; }
    bool npsResolved() const { return npsResolved_; }
    void setNpsResolved(bool resolved) { npsResolved_ = resolved; }

    void verify();
    void verifyAgain();
    void buildOutcomeAudit();
    // Reads the example folders again, unless it is that read's own news being told.
    void readExampleFoldersUnlessTelling();
    void revealExampleFolders();
    void openOutcomeApp(const QString& appName);
    bool resolveOutcome(const QString& answer);
    void finishFeedback();
    // A new run: nothing verified or listed yet.
    void forgetRun();

    // The catalogue whose skills and MCP servers the checklist lists where they are set up.
    struct OutcomeAuditFacts {
        QList<AgentSkill> skills;
        QList<MCPServer> servers;
    };
    // The outcome checklist: version commands in the login shell, one at a time, the
    // profile's apps, and what the stages set up. Blocks for at most about `limit`; never
    // fails. What did not answer in time ends it in a section of its own, unknown.
    static constexpr std::chrono::milliseconds kOutcomeAuditLimit{20000};
    static QList<OutcomeAuditSection>
    collectOutcomeAudit(const std::optional<SystemProfile>& profile, ProcessRunning& runner,
                        const std::shared_ptr<FileSystemOperating>& fs,
                        const ToolLocations& locations, const OutcomeAuditFacts& facts = {},
                        std::chrono::milliseconds limit = kOutcomeAuditLimit);
    // The example project folders in `fs`'s ~/Documents.
    static QStringList exampleProjectFoldersIn(FileSystemOperating& fs);
    // "Zed" for "Zed.app": the name an outcome app goes by in events and on its button.
    static QString withoutAppSuffix(QString appName);

private:
    void readExampleFolders();
    void emitVerifyIfNeeded(const SetupVerificationResult& result);

    SetupFlowModel& flow_;
    std::optional<SetupVerificationResult> verifyResult_;
    QList<OutcomeAuditSection> outcomeAudit_;
    int verificationsDone_ = 0;
    bool verifying_ = false;
    bool tryingAgain_ = false;
    bool answersTryAgain_ = false;
    bool didEmitVerifyFailed_ = false;
    bool didEmitVerifyPassed_ = false;
    bool didReportOutcome_ = false;
    bool auditRunning_ = false;
    bool npsResolved_ = false;
    QStringList exampleFolders_;
    std::shared_ptr<WorkerTask> exampleFoldersRead_;
    bool announcingFolders_ = false; // a read's news is being told
};

} // namespace tovr
