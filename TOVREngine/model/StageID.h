#pragma once

#include "platform/RawValue.h"

#include <QString>

#include <array>
#include <cstddef>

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

QString toRaw(StageID id);
template <> std::optional<StageID> fromRaw<StageID>(QStringView raw);

} // namespace tovr
