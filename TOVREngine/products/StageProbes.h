#pragma once

#include "model/SetupProbeBundle.h"
#include "model/StageID.h"
#include "products/StageProbeContext.h"

#include <QList>

#include <array>

namespace tovr {

// The probes table: one row per stage, in the order of `StageID`, naming the probe that
// gathers what its verdict reads, whose body is in products/stages/<Stage>Probe.cpp. A row
// whose probe is null is a stage left unwired; the stage table's test names it. The programs
// a probe runs are named by the stage's row of `stageTable`, which its verdict reads too.
struct StageProbeRow {
    StageID id;
    ProbeFacts (*probe)(const StageProbeContext&);
    // The facts are a primary tool's (where it is installed, whether it runs): only the product
    // whose primary tool it is runs it; another judges the stage from the Mac's profile.
    bool primaryTool = false;
    // What the probe asks the login shell, as the Mac is now; null: nothing.
    QStringList (*questions)(const StageProbeContext&) = nullptr;
};

// The verdict reads the Mac's profile alone: nothing to run.
ProbeFacts profileOnly(const StageProbeContext&);
ProbeFacts brewFacts(const StageProbeContext& context);
ProbeFacts claudeFacts(const StageProbeContext& context);
ProbeFacts codexFacts(const StageProbeContext& context);
ProbeFacts projectFacts(const StageProbeContext& context);
ProbeFacts shellConfigFacts(const StageProbeContext& context);
ProbeFacts agentDocFacts(const StageProbeContext& context);
ProbeFacts gitFacts(const StageProbeContext& context);
QStringList brewQuestions(const StageProbeContext& context);
QStringList claudeQuestions(const StageProbeContext& context);
QStringList codexQuestions(const StageProbeContext& context);
QStringList gitQuestions(const StageProbeContext& context);

inline constexpr std::array<StageProbeRow, stageCount> stageProbeTable{{
    {StageID::clt, profileOnly},
    {StageID::homebrew, brewFacts, true, brewQuestions},
    {StageID::claudeCli, claudeFacts, true, claudeQuestions},
    {StageID::warp, profileOnly},
    {StageID::claudeDesktop, profileOnly},
    {StageID::aiClaude, profileOnly},
    {StageID::codex, codexFacts, false, codexQuestions},
    {StageID::project, projectFacts},
    {StageID::skills, profileOnly},
    {StageID::mcp, profileOnly},
    {StageID::editor, profileOnly},
    {StageID::shellConfig, shellConfigFacts},
    {StageID::languages, profileOnly},
    {StageID::agentDocs, agentDocFacts},
    {StageID::git, gitFacts, false, gitQuestions},
}};

constexpr bool everyStageHasOneProbeRow() {
    for (std::size_t i = 0; i < stageCount; ++i)
        if (stageProbeTable[i].id != allStageIDs[i])
            return false;
    return true;
}
static_assert(everyStageHasOneProbeRow(),
              "every StageID has exactly one row of stageProbeTable, in order");

// A product's facts: the probes of `stages` and of its primary tool's stage, each on a thread
// of its own, with the login shell's read. Every command ends at the shell runner's bound; a
// probe that reached it names its program in `unansweredPrograms`.
SetupProbeBundle probeStages(const ShellRunner& shell,
                             const std::shared_ptr<FileSystemOperating>& fs, StageID primary,
                             const QList<StageID>& stages);
// What probeStages() will ask the login shell, so that a check can ask it of one shell.
QStringList stageQuestions(const ShellRunner& shell, const std::shared_ptr<FileSystemOperating>& fs,
                           StageID primary, const QList<StageID>& stages);

} // namespace tovr
