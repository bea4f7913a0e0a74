#include "model/StageID.h"

namespace tovr {

namespace {

constexpr std::array<const char*, stageCount> rawNames{
    "clt",       "homebrew",     "claude-cli", "warp",       "claude-desktop",
    "ai-claude", "codex",        "project",    "skills",     "mcp",
    "editor",    "shell-config", "languages",  "agent-docs", "git"};

} // namespace

QString toRaw(StageID id) {
    return QString::fromLatin1(rawNames[indexOf(id)]);
}

template <> std::optional<StageID> fromRaw<StageID>(QStringView raw) {
    return detail::matchRaw<StageID>(raw, allStageIDs);
}

} // namespace tovr
