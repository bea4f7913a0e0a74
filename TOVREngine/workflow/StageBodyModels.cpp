/*
 * Builds each stage-body model from the screen context's services and hands every one the same
 * stage scope. The skills and MCP sections also get the tool locations, and the project section
 * gets the folder picker.
 */
#include "workflow/StageBodyModels.h"

#include "workflow/SetupFlowModel.h"

namespace tovr {

StageBodyPresenter StageBodyModels::presenter(const StageScope& scope) const {
    return StageBodyPresenter(scope, context_.services.fs);
}

LanguagesSection StageBodyModels::languages(const StageScope& scope) const {
    return LanguagesSection(scope, context_.services.fs);
}

SkillsSection StageBodyModels::skills(const StageScope& scope) const {
    return SkillsSection(scope, context_.services.fs, context_.services.toolLocations);
}

MCPSection StageBodyModels::mcp(const StageScope& scope) const {
    return MCPSection(scope, context_.services.fs, context_.services.toolLocations);
}

GitSection StageBodyModels::git(const StageScope& scope) const {
    return GitSection(scope, context_.services.fs);
}

ProjectSection StageBodyModels::project(const StageScope& scope) const {
    const auto& fs = context_.services.fs;
    // With no model the prompt is empty, and with no file system the starting folder is empty too;
    // otherwise the folder is the home directory with "/Documents" appended.
    const QString prompt =
        scope.model ? scope.model->plugins().spineCopy->workspacePrompt() : QString();
    const QString documents = fs ? fs->homeDirectory() + QStringLiteral("/Documents") : QString();
    return ProjectSection(scope, context_.folderPicker, prompt, documents);
}

} // namespace tovr
