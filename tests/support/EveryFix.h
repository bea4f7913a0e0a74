/*
 * Builds a fixed list of SetupRemediation values, one per fix factory, for a test to iterate over;
 * each call to everyFix() constructs the whole list again.
 */
#pragma once

#include "model/SetupRemediation.h"

namespace tovr::test {

// Every kind of fix, in declaration order, the payload kinds with sample payloads (a skill
// both bundled and fetched).
inline QList<SetupRemediation> everyFix() {
    // Takes the first entry of the catalog, so catalog(true) must not be empty; first() on an
    // empty list is undefined.
    const AgentSkill bundled = AgentSkill::catalog(true).first();
    // A copy of the bundled skill with only its source changed, so the two installSkill entries
    // differ only in where the skill comes from.
    AgentSkill fetched = bundled;
    fetched.source = AgentSkill::Source::fetch("owner/skills", "review", QString(40, 'a'));
    // An MCP server with an OAuth connection and no value in its optional field, added below with
    // a key.
    const MCPServer server{"docs", "Docs",       "https://mcp.example/docs",
                           "Docs", std::nullopt, MCPServer::Connection::oauth()};
    // A new kind of fix goes into this list at its declaration position, or a test that covers
    // every fix will not see it.
    return {SetupRemediation::repairPath("/Users/dev/.local/bin"),
            SetupRemediation::createProject(ProjectTemplate::coding),
            SetupRemediation::installSkill(bundled),
            SetupRemediation::installSkill(fetched),
            SetupRemediation::addMCPServer(server, "key"),
            SetupRemediation::configureGit("Ada", "ada@example.com"),
            SetupRemediation::installCommandLineTools(),
            SetupRemediation::installHomebrew(),
            SetupRemediation::installClaudeCLI(),
            SetupRemediation::repairHomebrewPath(),
            SetupRemediation::installWarp(),
            SetupRemediation::installClaudeDesktop(),
            SetupRemediation::installZed(),
            SetupRemediation::installVSCode(),
            SetupRemediation::installCodexCLI(),
            SetupRemediation::installChatGPTDesktop(),
            SetupRemediation::configureShell(),
            SetupRemediation::installUv(),
            SetupRemediation::installMise(),
            SetupRemediation::installNodeViaMise(),
            SetupRemediation::installRubyViaMise(),
            SetupRemediation::installRustViaMise(),
            SetupRemediation::installRustup(),
            SetupRemediation::installTemurin(),
            SetupRemediation::documentEnvironment(),
            SetupRemediation::installGh(),
            SetupRemediation::githubAuth()};
}

} // namespace tovr::test
