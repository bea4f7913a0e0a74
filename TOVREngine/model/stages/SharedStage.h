#pragma once

#include "model/SetupDiagnosis.h"
#include "model/SetupProbeBundle.h"
#include "model/SetupRemediation.h"
#include "model/SpineScreenCopy.h"
#include "platform/SystemProfile.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovr {

// A stage every setup product shares: its verdict, its fixes and its words, the same in every
// product. Each has a file of its own beside this one (GitStage.cpp for "git"); a stage with a
// section of its own has it in workflow/stages/ and its widget in workflow/views/stages/.
struct SharedStage {
    using Judge = SetupDiagnosis (*)(const SystemProfile&, const SetupProbeBundle&);
    using Fixes = QList<SetupRemediation> (*)(const SystemProfile&, const SetupProbeBundle&);

    QString domainID;
    Judge diagnosis;
    // In display order. A stage whose section builds its fixes from what the user picks
    // lists none.
    Fixes remediations;
    // The stage's screen where a product words it beyond its verdict (the Claude Code
    // product); the others show the verdict. Absent where no product has one.
    std::optional<SpineScreenCopy> screen;
    // The name the command-line product's status line gives it; empty: the domain id.
    QString statusName;

    // Ready or fixable, by `ready`.
    static SetupDiagnosis verdict(bool ready, const char* readyHeadline, const char* readyDetail,
                                  const char* fixableHeadline, const char* fixableDetail);
    static SetupDiagnosis fixable(const char* headline, const char* detail);
    static QList<SetupRemediation> noFixes(const SystemProfile&, const SetupProbeBundle&);
    static SpineScreenCopy screenOf(const char* windowTitle, const char* headline, const char* body,
                                    const char* footer = nullptr);

    // The stage of `domainID`, an exact match; null for any other id.
    static const SharedStage* find(const QString& domainID);
};

SharedStage aiClaudeStage();
SharedStage codexStage();
SharedStage editorStage();
SharedStage shellConfigStage();
SharedStage languagesStage();
SharedStage agentDocsStage();
SharedStage projectStage();
SharedStage skillsStage();
SharedStage mcpStage();
SharedStage gitStage();

// The stage's verdict; absent for any other domain.
std::optional<SetupDiagnosis> stageDiagnosis(const QString& domainID, const SystemProfile& profile,
                                             const SetupProbeBundle& probes);

// The fixes the stage offers, in display order; empty for any other domain.
QList<SetupRemediation> stageRemediations(const QString& domainID, const SystemProfile& profile,
                                          const SetupProbeBundle& probes);

bool isCatalogDomain(const QString& domainID);

} // namespace tovr
