/*
 * Answers the catalogue queries from static tables: skills and MCP servers from their own
 * catalogues, and languages and templates copied in order from their fixed arrays.
 */
#include "model/catalogues/ClaudeStageCatalog.h"
#include "model/catalogues/TOVRLanguage.h"

namespace tovr {

QList<AgentSkill> ClaudeStageCatalog::skills(bool includeDeveloperOnly) const {
    return AgentSkill::catalog(includeDeveloperOnly);
}

QList<MCPServer> ClaudeStageCatalog::mcpServers() const {
    return MCPServer::catalog();
}

QList<TOVRLanguage> ClaudeStageCatalog::languages() const {
    return {allTOVRLanguages.begin(), allTOVRLanguages.end()};
}

QList<ProjectTemplate> ClaudeStageCatalog::projectTemplates() const {
    return {allProjectTemplates.begin(), allProjectTemplates.end()};
}

} // namespace tovr
