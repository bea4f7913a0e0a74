/*
 * Builds the MCP stage. Its verdict is unknown when the login shell wasn't read whole, and fixable
 * otherwise, never ready. Its section builds the fixes from what the user ticks, so the stage
 * lists none.
 */
#include "model/stages/SharedStage.h"

namespace tovr {

// MCP servers for the agents, from MCPServer::catalog(); the section builds the fixes from the
// ticked ones.
SharedStage mcpStage() {
    static constexpr const char* kBody =
        "MCP servers connect AI agents to services they can't reach on their own, such as web "
        "searches and macOS apps (some services need a sign-in). We set up the configuration so "
        "you don't get annoying errors.";
    return {StageID::mcp,
            [](const SystemProfile&, const SetupProbeBundle& probes) {
                // value_or's argument is built even when the unknown verdict is the one returned.
                return SharedStage::foldersUnknown("Add MCP servers", probes)
                    .value_or(SharedStage::fixable("Add MCP servers", kBody));
            },
            SharedStage::noFixes,
            SharedStage::screenOf("MCP servers", "Add MCP servers", kBody,
                                  "Connection keys are saved to your agent config file. Restart "
                                  "Claude or Codex to load new servers."),
            {}};
}

} // namespace tovr
