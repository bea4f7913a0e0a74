#pragma once

#include "ui/DiskRead.h"

#include "model/catalogues/AgentSkill.h"
#include "platform/FileSystemOperating.h"
#include "platform/ToolLocations.h"
#include "workflow/StageScope.h"

#include <QSet>
#include <QUrl>

#include <memory>

namespace tovr {

// The agent-skills stage: the catalogue's skills (the developer-only ones only on a Mac
// that looks like a developer's), those already in the agents' folders ticked and disabled,
// the recommended ones ticked once per workflow, and one install for the ticked ones. With
// no agent to take them, nothing is ticked and nothing can be added.
class SkillsSection {
public:
    struct Row {
        QString slug;
        QString label;
        QString caption;
        bool installed = false; // ticked and disabled
        bool ticked = false;
        bool operator==(const Row&) const = default;
    };

    // `locations`: where the agents keep their files.
    SkillsSection(StageScope scope, std::shared_ptr<FileSystemOperating> fs,
                  ToolLocationsSource locations);

    // Looks in the agents' skill folders; when the section is built and after each re-probe.
    DiskRead diskRead();
    void readDisk() { diskRead()()(); }

    // Some agent takes skills (as last read); none: nothing can be ticked or added.
    bool hasAgent() const { return hasAgent_; }
    // What the page says instead of taking ticks, with no agent.
    static QString noAgentNote();

    // Every skill of the catalogue, whether the Mac lists it or not.
    QList<AgentSkill> catalogue() const;
    QList<AgentSkill> listed() const;
    // Ticks the recommended skills not installed yet, once for the workflow's life.
    void seed();
    QList<Row> rows() const;
    void setTicked(const QString& slug, bool ticked);
    // The ticked skills not installed yet, in catalogue order.
    QList<AgentSkill> toAdd() const;
    bool canAdd() const { return !toAdd().isEmpty(); }
    // "Add selected": one install that goes on past a failed skill.
    void add();

    // "Browse curated lists of more skills →" and its MCP twin.
    static QUrl moreURL();

private:
    StageScope scope_;
    std::shared_ptr<FileSystemOperating> fs_;
    ToolLocationsSource locations_;
    QSet<QString> installed_;
    bool hasAgent_ = true; // until the disk says otherwise
};

} // namespace tovr
