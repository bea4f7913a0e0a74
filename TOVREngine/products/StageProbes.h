#pragma once

#include "model/SetupProbeBundle.h"
#include "model/StageID.h"
#include "products/claude/ClaudeProbes.h"

#include <QList>

#include <array>
#include <functional>

namespace tovr {

// What one stage's probe learned. Written into the product's facts once every probe has
// ended, so that no two probes write at once.
using ProbeFacts = std::function<void(SetupProbeBundle&)>;

// The probes table: one row per stage, in the order of `StageID`, naming the probe that
// gathers what its verdict reads. A row whose probe is null is a stage left unwired; the
// stage table's test names it.
struct StageProbeRow {
    StageID id;
    ProbeFacts (*probe)(const ClaudeProbes&);
    // The facts are a primary tool's (where it is installed, whether it runs): only the product
    // whose primary tool it is runs it; another judges the stage from the Mac's profile.
    bool primaryTool = false;
    // What the probe asks the login shell, as the Mac is now; null: nothing.
    QStringList (*questions)(const ClaudeProbes&) = nullptr;
};

// The verdict reads the Mac's profile alone: nothing to run.
ProbeFacts profileOnly(const ClaudeProbes&);
ProbeFacts brewFacts(const ClaudeProbes& probes);
ProbeFacts claudeFacts(const ClaudeProbes& probes);
ProbeFacts codexFacts(const ClaudeProbes& probes);
ProbeFacts projectFacts(const ClaudeProbes& probes);
ProbeFacts shellConfigFacts(const ClaudeProbes& probes);
ProbeFacts agentDocFacts(const ClaudeProbes& probes);
ProbeFacts gitFacts(const ClaudeProbes& probes);
QStringList brewQuestions(const ClaudeProbes& probes);
QStringList claudeQuestions(const ClaudeProbes& probes);
QStringList codexQuestions(const ClaudeProbes& probes);
QStringList gitQuestions(const ClaudeProbes& probes);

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
SetupProbeBundle probeStages(const ClaudeProbes& probes, StageID primary,
                             const QList<StageID>& stages);
// What probeStages() will ask the login shell, so that a check can ask it of one shell.
QStringList stageQuestions(const ClaudeProbes& probes, StageID primary,
                           const QList<StageID>& stages);

} // namespace tovr
