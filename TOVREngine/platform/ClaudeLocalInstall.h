#pragma once

#include "platform/FileSystemOperating.h"
#include "platform/ToolLocations.h"

#include <optional>

namespace tovr {

// Claude Code's own local install keeps the CLI in ~/.claude/local and reaches it through an
// alias its installer writes into the shell's start-up file. A login shell asked with `-c`
// never sees that alias, yet every new terminal runs `claude` through it. The CLI's path when
// it is there and an active alias in a file the login shell's terminals read names it;
// absent otherwise.
std::optional<QString> aliasedLocalClaude(const FileSystemOperating& fs,
                                          const ToolLocations& locations);

// Claude Code's own install is there for a new terminal: through its alias, or, where the
// read lacks a new terminal's PATH (partial or unanswered), at one of its own two places, so
// that no second copy is offered.
bool localClaudeFound(const FileSystemOperating& fs, const ToolLocations& locations);

} // namespace tovr
