#pragma once

#include "model/SetupDiagnosis.h"
#include "model/SetupProbeBundle.h"
#include "model/SetupRemediation.h"
#include "model/SpineScreenCopy.h"
#include "model/StageID.h"
#include "platform/SystemProfile.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tovr {

// One stage as every product judges it: its verdict, its fixes and its words. Each has a file of
// its own beside this one (GitStage.cpp for "git") and a row in `stageTable` below; a stage with a
// section of its own has it in workflow/stages/ and its widget in workflow/views/stages/.
struct SharedStage {
    using Judge = SetupDiagnosis (*)(const SystemProfile&, const SetupProbeBundle&);
    using Fixes = QList<SetupRemediation> (*)(const SystemProfile&, const SetupProbeBundle&);

    StageID id;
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
    // Unknown, for a login-shell read without ~/.zshrc: nothing is installed for `command`.
    static SetupDiagnosis partialRead(const QString& headline, const char* command);
    // Unknown where the login shell was not read whole, for a stage that writes into the tools'
    // folders (notes, skills, MCP servers): its writer would change nothing. Absent otherwise.
    static std::optional<SetupDiagnosis> foldersUnknown(const char* headline,
                                                        const SetupProbeBundle& probes);
    static QList<SetupRemediation> noFixes(const SystemProfile&, const SetupProbeBundle&);
    static SpineScreenCopy screenOf(const char* windowTitle, const char* headline, const char* body,
                                    const char* footer = nullptr);

    // The row of `id`, described once.
    static const SharedStage& of(StageID id);
    // The stage a spelled id names, an exact match; null for any other text.
    static const SharedStage* find(const QString& domainID);
};

SharedStage cltStage();
SharedStage homebrewStage();
SharedStage claudeCliStage();
SharedStage warpStage();
SharedStage claudeDesktopStage();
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
// The Git stage's call to act, the same words wherever it asks.
QString gitSetUpWords();

// The stage table: one row per stage, in the order of `StageID`, each naming the function that
// describes it. A stage added to `StageID` without its row does not compile.
struct StageRow {
    StageID id;
    SharedStage (*describe)();
    // The programs its probe runs, as the user would type them. The probe names one of them
    // when it does not answer, and the verdict is then unknown, not missing.
    std::array<const char*, 2> programs{};
    // The programs of the Mac's profile its verdict reads: one that did not answer leaves the
    // fact unknown, not absent.
    std::array<const char*, 1> profilePrograms{};
};

inline constexpr std::array<StageRow, stageCount> stageTable{{
    {StageID::clt, cltStage, {}, {"xcode-select"}},
    {StageID::homebrew, homebrewStage, {"brew"}},
    {StageID::claudeCli, claudeCliStage, {"claude"}},
    {StageID::warp, warpStage},
    {StageID::claudeDesktop, claudeDesktopStage},
    {StageID::aiClaude, aiClaudeStage, {}, {"which"}}, // the CLIs are looked for on the PATH
    {StageID::codex, codexStage, {"codex"}, {"which"}},
    {StageID::project, projectStage},
    {StageID::skills, skillsStage},
    {StageID::mcp, mcpStage},
    {StageID::editor, editorStage},
    {StageID::shellConfig, shellConfigStage},
    {StageID::languages, languagesStage},
    {StageID::agentDocs, agentDocsStage},
    {StageID::git, gitStage, {"git", "gh"}},
}};

constexpr bool everyStageHasOneRow() {
    for (std::size_t i = 0; i < stageCount; ++i)
        if (stageTable[i].id != allStageIDs[i])
            return false;
    return true;
}
static_assert(everyStageHasOneRow(), "every StageID has exactly one row of stageTable, in order");

// The stage's verdict and the fixes it offers, in display order, as its row judges them.
SetupDiagnosis stageDiagnosis(StageID id, const SystemProfile& profile,
                              const SetupProbeBundle& probes);
QList<SetupRemediation> stageRemediations(StageID id, const SystemProfile& profile,
                                          const SetupProbeBundle& probes);
// The programs the stage's probe runs, as its row names them.
QStringList programsProbedFor(StageID id);
// The login shell ended before it ran a program the stage's probe runs: what the stage's own
// section would do through that shell cannot work either.
bool shellEndedFor(StageID id, const SetupProbeBundle& probes);

} // namespace tovr
