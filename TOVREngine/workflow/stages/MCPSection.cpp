/*
 * Joins the model's MCP-server catalogue, the servers the agents' config files already register,
 * and the ticks and API keys kept in the shared selections. diskRead gathers the slugs and whether
 * the profile found Claude Code before its read step; that step checks the files through
 * MCPConfigWriter, and its apply step stores added_ and hasAgent_. rows, toAdd and fixes are
 * recomputed on every call from those two fields and the selections.
 */
#include "workflow/stages/MCPSection.h"

#include "services/MCPConfigWriter.h"
#include "workflow/SetupFlowModel.h"
#include "workflow/SetupSelections.h"
#include "workflow/stages/SkillsSection.h"

namespace tovr {

MCPSection::MCPSection(StageScope scope, std::shared_ptr<FileSystemOperating> fs,
                       ToolLocationsSource locations)
    : scope_(std::move(scope)), fs_(std::move(fs)), locations_(std::move(locations)) {}

DiskRead MCPSection::diskRead() {
    // Slugs are taken now from the model, so the read step never reaches into the model.
    QStringList slugs;
    for (const auto& server : servers())
        slugs.append(server.slug);
    // The profile found Claude Code through the login shell, which the disk read cannot ask.
    const bool claudeOnPath =
        scope_.model && scope_.model->profile() && scope_.model->profile()->aiTooling.claudeCodeCLI;
    return [this, fs = fs_, locations = locations_, slugs, claudeOnPath]() -> DiskApply {
        QSet<QString> added;
        bool hasAgent = true;
        // With no file system nothing counts as added and hasAgent stays true, so ticks still
        // work.
        if (fs) {
            const MCPConfigWriter writer{fs, locations.get()};
            for (const QString& slug : slugs)
                if (writer.isConfigured(slug))
                    added.insert(slug);
            hasAgent = writer.reachesAnAgent(claudeOnPath);
        }
        return [this, added, hasAgent] {
            added_ = added;
            hasAgent_ = hasAgent;
        };
    };
}

QString MCPSection::noAgentNote() {
    return QString::fromUtf8("No AI agent is set up yet — nothing to add MCP servers to. Install "
                             "Claude or Codex first, then come back to this step.");
}

QList<MCPServer> MCPSection::servers() const {
    return scope_.model ? scope_.model->plugins().stageCatalog->mcpServers() : QList<MCPServer>{};
}

QUrl MCPSection::moreURL() {
    return SkillsSection::moreURL();
}

bool MCPSection::acceptsAPIKey(const MCPServer& server) {
    // Only keyless servers that carry a key URL template take an optional key; every other kind
    // gets no key field.
    const auto* keyless = server.connection.as<MCPServer::Connection::KeylessOptionalKey>();
    return keyless && keyless->keyURLTemplate.has_value();
}

QList<MCPSection::Row> MCPSection::rows() const {
    QList<Row> rows;
    for (const auto& server : servers()) {
        const bool added = added_.contains(server.slug);
        const bool selected =
            scope_.selections && scope_.selections->selectedMCP.contains(server.slug);
        // With no agent the selections are kept but shown unticked; they show ticked again once a
        // read finds an agent.
        const bool chosen = selected && hasAgent_;
        // Example: an added server gets the caption "Already added", no disclosure, a ticked and
        // disabled box and no key field; a ticked server not yet added that takes an optional key
        // shows the field.
        rows.append({server.slug, server.displayName,
                     added ? QStringLiteral("Already added") : server.summary,
                     added ? std::nullopt : server.disclosure, added, added || chosen,
                     !added && chosen && acceptsAPIKey(server)});
    }
    return rows;
}

void MCPSection::setTicked(const QString& slug, bool ticked) {
    if (!scope_.selections)
        return;
    if (ticked)
        scope_.selections->selectedMCP.insert(slug);
    else
        scope_.selections->selectedMCP.remove(slug);
}

QString MCPSection::apiKey(const QString& slug) const {
    return scope_.selections ? scope_.selections->mcpAPIKeys.value(slug) : QString();
}

void MCPSection::setAPIKey(const QString& slug, const QString& key) {
    // Any key is stored as given, empty included; fixes later turns a blank one into no key.
    if (scope_.selections)
        scope_.selections->mcpAPIKeys.insert(slug, key);
}

QList<MCPServer> MCPSection::toAdd() const {
    QList<MCPServer> servers;
    // With no selections or no agent nothing is to be added, so canAdd is false and add does
    // nothing.
    if (!scope_.selections || !hasAgent_)
        return servers;
    for (const auto& server : this->servers())
        if (scope_.selections->selectedMCP.contains(server.slug) && !added_.contains(server.slug))
            servers.append(server);
    return servers;
}

QList<SetupRemediation> MCPSection::fixes() const {
    QList<SetupRemediation> fixes;
    for (const auto& server : toAdd()) {
        // Copied from a terminal, a key comes with its line end; no key holds white space.
        const QString key = apiKey(server.slug).trimmed();
        // A key that is empty after trimming goes to the fix as no key at all.
        fixes.append(SetupRemediation::addMCPServer(
            server, key.isEmpty() ? std::nullopt : std::optional<QString>(key)));
    }
    return fixes;
}

void MCPSection::add() {
    const auto fixes = this->fixes();
    if (!fixes.isEmpty())
        scope_.requestInstall({}, QStringLiteral("Add MCP servers"), fixes, true);
}

} // namespace tovr
