/*
 * Joins the model's skill catalogue, the skills the agents' folders already hold, and the ticks in
 * the shared selections. catalogue gives every slug for the disk read, while listed asks only for
 * what the profile allows. diskRead's apply step fills installed_ and hasAgent_. seed reads
 * installed_, so when it runs after a disk read it leaves installed skills unticked. rows, toAdd
 * and add recompute from these on every call.
 */
#include "workflow/stages/SkillsSection.h"

#include "model/ProductConfig.h"
#include "services/SkillFolderInstaller.h"
#include "workflow/SetupFlowModel.h"
#include "workflow/SetupSelections.h"

namespace tovr {

SkillsSection::SkillsSection(StageScope scope, std::shared_ptr<FileSystemOperating> fs,
                             ToolLocationsSource locations)
    : scope_(std::move(scope)), fs_(std::move(fs)), locations_(std::move(locations)) {}

QList<AgentSkill> SkillsSection::catalogue() const {
    // Passing true takes the full list, developer-only skills included, so the disk read checks
    // every slug listed could return.
    return scope_.model ? scope_.model->plugins().stageCatalog->skills(true) : QList<AgentSkill>{};
}

DiskRead SkillsSection::diskRead() {
    QStringList slugs;
    for (const auto& skill : catalogue())
        slugs.append(skill.slug);
    return [this, fs = fs_, locations = locations_, slugs]() -> DiskApply {
        QSet<QString> installed;
        // With no file system nothing counts as installed and hasAgent stays true.
        bool hasAgent = true;
        if (fs) {
            const SkillFolderInstaller installer{fs, locations.get()};
            for (const QString& slug : slugs)
                if (installer.isInstalled(slug))
                    installed.insert(slug);
            hasAgent = installer.reachesAnAgent();
        }
        return [this, installed, hasAgent] {
            installed_ = installed;
            hasAgent_ = hasAgent;
        };
    };
}

QString SkillsSection::noAgentNote() {
    return QString::fromUtf8("No AI agent is set up yet — nothing to add skills to. Install "
                             "Claude or Codex first, then come back to this step.");
}

QList<AgentSkill> SkillsSection::listed() const {
    if (!scope_.model)
        return {};
    const auto& profile = scope_.model->profile();
    // With no profile yet the Mac is treated as not a developer's, so developer-only skills aren't
    // listed.
    return scope_.model->plugins().stageCatalog->skills(profile && profile->isLikelyDeveloper());
}

void SkillsSection::seed() {
    auto* selections = scope_.selections;
    // The flag is set before seeding, even when nothing gets ticked, so a later visit never
    // re-ticks a skill the user unticked.
    if (!selections || selections->didSeedSkills)
        return;
    selections->didSeedSkills = true;
    for (const auto& skill : listed())
        if (skill.preselected && !installed_.contains(skill.slug))
            selections->selectedSkills.insert(skill.slug);
}

QList<SkillsSection::Row> SkillsSection::rows() const {
    QList<Row> rows;
    for (const auto& skill : listed()) {
        const bool installed = installed_.contains(skill.slug);
        // An installed skill is always ticked; any other skill shows ticked only with an agent and
        // a selection.
        const bool ticked = installed || (hasAgent_ && scope_.selections &&
                                          scope_.selections->selectedSkills.contains(skill.slug));
        rows.append({skill.slug, skill.displayName,
                     installed ? QStringLiteral("Already installed") : skill.badge, installed,
                     ticked});
    }
    return rows;
}

void SkillsSection::setTicked(const QString& slug, bool ticked) {
    if (!scope_.selections)
        return;
    if (ticked)
        scope_.selections->selectedSkills.insert(slug);
    else
        scope_.selections->selectedSkills.remove(slug);
}

QList<AgentSkill> SkillsSection::toAdd() const {
    QList<AgentSkill> skills;
    // With no selections or no agent nothing is to be added, so canAdd is false and add requests
    // nothing.
    if (!scope_.selections || !hasAgent_)
        return skills;
    for (const auto& skill : listed())
        if (scope_.selections->selectedSkills.contains(skill.slug) &&
            !installed_.contains(skill.slug))
            skills.append(skill);
    return skills;
}

void SkillsSection::add() {
    QList<SetupRemediation> fixes;
    for (const auto& skill : toAdd())
        fixes.append(SetupRemediation::installSkill(skill));
    if (!fixes.isEmpty())
        scope_.requestInstall({}, QStringLiteral("Add skills"), fixes, true);
}

QUrl SkillsSection::moreURL() {
    // MCPSection::moreURL returns this same address.
    return articleSiteURL(u"/tovrin/coming-soon");
}

} // namespace tovr
