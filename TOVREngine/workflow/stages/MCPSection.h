#pragma once

#include "ui/DiskRead.h"

#include "model/catalogues/MCPServer.h"
#include "platform/FileSystemOperating.h"
#include "platform/ToolLocations.h"
#include "workflow/StageScope.h"

#include <QSet>
#include <QUrl>

#include <memory>

namespace tovr {

// The MCP-server stage: the catalogue's servers, those already registered ticked and
// disabled, an optional API key for the ticked servers that take one, and one install for
// the ticked ones. The key goes to the server's fix as given (without surrounding white space) and
// nowhere else.
class MCPSection {
public:
    struct Row {
        QString slug;
        QString label;
        QString caption;
        std::optional<QString> disclosure; // only while not added
        bool added = false;                // ticked and disabled
        bool ticked = false;
        bool showsKeyField = false;
        bool operator==(const Row&) const = default;
    };

    // `locations`: where the agents keep their files.
    MCPSection(StageScope scope, std::shared_ptr<FileSystemOperating> fs,
               ToolLocationsSource locations);

    // Reads the agents' configuration files; when the section is built and after each
    // re-probe, never on a redraw.
    DiskRead diskRead();
    void readDisk() { diskRead()()(); }

    QList<MCPServer> servers() const;
    // Some agent takes servers (as last read); none: nothing can be ticked or added.
    bool hasAgent() const { return hasAgent_; }
    QList<Row> rows() const;
    void setTicked(const QString& slug, bool ticked);
    QString apiKey(const QString& slug) const;
    void setAPIKey(const QString& slug, const QString& key);
    // The ticked servers not added yet, in catalogue order.
    QList<MCPServer> toAdd() const;
    bool canAdd() const { return !toAdd().isEmpty(); }
    // Each server to add with its key, when one was given.
    QList<SetupRemediation> fixes() const;
    // "Add selected": one install that goes on past a failed server.
    void add();

    // "Browse curated lists of more MCP servers →".
    static QUrl moreURL();
    // What the page says instead of taking ticks, with no agent.
    static QString noAgentNote();
    static bool acceptsAPIKey(const MCPServer& server);

private:
    StageScope scope_;
    std::shared_ptr<FileSystemOperating> fs_;
    ToolLocationsSource locations_;
    QSet<QString> added_;
    bool hasAgent_ = true; // until the disk says otherwise
};

} // namespace tovr
