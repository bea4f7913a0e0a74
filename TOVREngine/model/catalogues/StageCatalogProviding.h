#pragma once

#include "model/catalogues/AgentSkill.h"
#include "model/catalogues/MCPServer.h"
#include "model/catalogues/ProjectTemplate.h"
#include "model/catalogues/TOVRLanguageFwd.h"

#include <QList>

namespace tovr {

// What the selectable stages offer: skills, MCP servers, languages and example projects.
class StageCatalogProviding {
public:
    virtual ~StageCatalogProviding() = default;
    virtual QList<AgentSkill> skills(bool includeDeveloperOnly) const = 0;
    virtual QList<MCPServer> mcpServers() const = 0;
    virtual QList<TOVRLanguage> languages() const = 0;
    virtual QList<ProjectTemplate> projectTemplates() const = 0;
};

} // namespace tovr
