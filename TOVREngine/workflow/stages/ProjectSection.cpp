/*
 * Builds the example-project installs. installInDocuments rebuilds each project fix of the stage
 * from its template alone. chooseFolder asks the folder picker for a folder and then requests one
 * simple project there. Both pass the same title and true to requestInstall.
 */
#include "workflow/stages/ProjectSection.h"

namespace tovr {

namespace {

// Shared by both paths, so their installs carry the same title.
const QString kTitle = QStringLiteral("Set up a project");

} // namespace

ProjectSection::ProjectSection(StageScope scope, std::shared_ptr<FolderPicking> folderPicker,
                               QString folderPrompt, QString startFolder)
    : scope_(std::move(scope)), folderPicker_(std::move(folderPicker)),
      folderPrompt_(std::move(folderPrompt)), startFolder_(std::move(startFolder)) {}

QList<ProjectTemplate> ProjectSection::templates(const QList<SetupRemediation>& fixes) {
    QList<ProjectTemplate> templates;
    for (const auto& fix : fixes)
        if (const auto* project = fix.as<SetupRemediation::CreateProject>())
            templates.append(project->template_);
    return templates;
}

void ProjectSection::installInDocuments(const QList<SetupRemediation>& fixes) {
    QList<SetupRemediation> projects;
    // Each project fix is rebuilt from its template with no folder; fixes of other kinds are
    // skipped by templates.
    for (const auto projectTemplate : templates(fixes))
        projects.append(SetupRemediation::createProject(projectTemplate));
    scope_.requestInstall({}, kTitle, projects, true);
}

void ProjectSection::chooseFolder() {
    // With no picker, or a scope that can't act, the picker never opens.
    if (!folderPicker_ || !scope_.canAct())
        return;
    // The answer comes later; by then the stage may be gone, which the model checks.
    folderPicker_->pickFolder(
        folderPrompt_, startFolder_, [scope = scope_](std::optional<QString> folder) {
            // A canceled choice or an empty path does nothing.
            if (!folder || folder->isEmpty())
                return;
            // The button id tells this install apart from the Documents one, which has none.
            scope.requestInstall(
                SetupPendingInstall::SectionButton{QStringLiteral("project-choose")}, kTitle,
                {SetupRemediation::createProject(ProjectTemplate::simple, *folder)}, true);
        });
}

} // namespace tovr
