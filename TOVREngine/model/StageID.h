#pragma once

#include "model/StageIDFwd.h"
#include "platform/RawValue.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <cstddef>
#include <iosfwd>

namespace tovr {

// Every setup stage any product can show, in the order of the stage table's rows. The raw
// value is how usage events, accessibility identifiers and stored files spell it.
enum class StageID {
    clt,
    homebrew,
    claudeCli,
    warp,
    claudeDesktop,
    aiClaude,
    codex,
    project,
    skills,
    mcp,
    editor,
    shellConfig,
    languages,
    agentDocs,
    git,
};

inline constexpr std::array allStageIDs{
    StageID::clt,           StageID::homebrew,  StageID::claudeCli, StageID::warp,
    StageID::claudeDesktop, StageID::aiClaude,  StageID::codex,     StageID::project,
    StageID::skills,        StageID::mcp,       StageID::editor,    StageID::shellConfig,
    StageID::languages,     StageID::agentDocs, StageID::git};

inline constexpr std::size_t stageCount = allStageIDs.size();

constexpr std::size_t indexOf(StageID id) {
    return static_cast<std::size_t>(id);
}

// The id as text; null for a value that names no stage. The compiler names a stage missing here.
constexpr const char* rawName(StageID id) {
    switch (id) {
    case StageID::clt:
        return "clt";
    case StageID::homebrew:
        return "homebrew";
    case StageID::claudeCli:
        return "claude-cli";
    case StageID::warp:
        return "warp";
    case StageID::claudeDesktop:
        return "claude-desktop";
    case StageID::aiClaude:
        return "ai-claude";
    case StageID::codex:
        return "codex";
    case StageID::project:
        return "project";
    case StageID::skills:
        return "skills";
    case StageID::mcp:
        return "mcp";
    case StageID::editor:
        return "editor";
    case StageID::shellConfig:
        return "shell-config";
    case StageID::languages:
        return "languages";
    case StageID::agentDocs:
        return "agent-docs";
    case StageID::git:
        return "git";
    }
    return nullptr;
}

constexpr bool everyStageIsListed() {
    std::size_t named = 0;
    while (rawName(StageID(named)))
        ++named;
    for (std::size_t i = 0; i < stageCount; ++i)
        if (allStageIDs[i] != StageID(i))
            return false;
    return named == stageCount;
}
static_assert(everyStageIsListed(), "allStageIDs lists every StageID, in order");

QString toRaw(StageID id);

// A stage in test failure messages: its spelling.
void PrintTo(StageID id, std::ostream* os);
template <> std::optional<StageID> fromRaw<StageID>(QStringView raw);

} // namespace tovr
