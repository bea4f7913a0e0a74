#pragma once

#include "ui/ScreenContext.h"
#include "workflow/StageBodyPresenter.h"
#include "workflow/stages/GitSection.h"
#include "workflow/stages/LanguagesSection.h"
#include "workflow/stages/MCPSection.h"
#include "workflow/stages/ProjectSection.h"
#include "workflow/stages/SkillsSection.h"

namespace tovr {

// Builds a stage body's models over the screen's services: the presenter, and the section the
// product draws for the stage. The body's widgets only draw what these give them.
class StageBodyModels {
public:
    explicit StageBodyModels(ScreenContext context) : context_(std::move(context)) {}

    StageBodyPresenter presenter(const StageScope& scope) const;
    LanguagesSection languages(const StageScope& scope) const;
    SkillsSection skills(const StageScope& scope) const;
    MCPSection mcp(const StageScope& scope) const;
    GitSection git(const StageScope& scope) const;
    // The folder panel opens in ~/Documents and asks in the product's words.
    ProjectSection project(const StageScope& scope) const;

private:
    ScreenContext context_;
};

} // namespace tovr
