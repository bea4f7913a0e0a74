#pragma once

#include "model/OutcomeAuditSection.h"
#include "model/SpineRenderPolicy.h"
#include "ui/ScreenContext.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tovr {

class SetupFlowModel;
class WrappingRowLayout;

// The outcome: the checklist of what is in place (after a passed verification), or the
// buttons to re-run the setup or check again and the verifier's own output (after a failed
// one); buttons that open the suggested apps and show the example projects, and the
// question with its two answers. Updates in place when the
// model changes; the first answer is the only one.
class OutcomeBody : public QWidget {
    Q_OBJECT
public:
    OutcomeBody(const ScreenContext& context, SetupFlowModel* model, QWidget* parent = nullptr);
    // The frame calls it when the verification result or the profile changes.
    void setVerification(bool passed, QList<SpineRenderPolicy::OpenableApp> apps);

private:
    QWidget* makeChecklist(const QString& heading);
    // "Re-run the setup" and "Try again", shown after a failed check.
    QWidget* makeFailedActions();
    void addReport(QVBoxLayout* layout);
    QWidget* makeQuestion(const QString& text);
    void render();
    void renderUnfinished(const QStringList& unfinished);
    void renderCheckedAgain(int checks);
    void renderSections(const QList<OutcomeAuditSection>& audit);
    void renderApps();
    void answer(const QString& answer);

    ScreenContext context_;
    QPointer<SetupFlowModel> model_;
    bool passed_ = false;
    QList<SpineRenderPolicy::OpenableApp> apps_;
    bool answered_ = false;

    QWidget* unfinished_ = nullptr; // the steps that did not finish
    QList<QLabel*> unfinishedLines_;
    QStringList shownUnfinished_;
    int shownChecks_ = 0;
    QWidget* checklist_ = nullptr;
    QLabel* checklistHeading_ = nullptr;
    QVBoxLayout* sections_ = nullptr;
    QList<OutcomeAuditSection> shownAudit_;
    QWidget* failedActions_ = nullptr;
    QPushButton* rerun_ = nullptr;
    QPushButton* tryAgain_ = nullptr;
    QLabel* report_ = nullptr;
    QLabel* checkedAgain_ = nullptr;
    QLabel* output_ = nullptr;
    QWidget* openRow_ = nullptr;
    WrappingRowLayout* openLayout_ = nullptr;
    QList<QPushButton*> appButtons_;
    QList<SpineRenderPolicy::OpenableApp> shownApps_;
    QPushButton* showProjects_ = nullptr;
    QWidget* ask_ = nullptr; // the question and its answers
    QPushButton* resolved_ = nullptr;
    QPushButton* blocked_ = nullptr;
};

} // namespace tovr
