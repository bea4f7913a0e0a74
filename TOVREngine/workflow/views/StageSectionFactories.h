#pragma once

#include "model/SpineRenderPolicy.h"
#include "workflow/StageScope.h"

class QWidget;

namespace tovr {

class StageBodyModels;
class StageSectionView;
struct ScreenContext;

// What a stage's section is built from: the screen's services, the body's models, the stage
// and the body it sits in.
struct SectionInputs {
    const ScreenContext& context;
    const StageBodyModels& models;
    StageScope scope;
    QWidget* parent = nullptr;
};

// The section the product draws for a stage of that kind, from `sectionFactories`.
StageSectionView* makeStageSection(const SpineRenderPolicy::SpecialStageKind& kind,
                                   const SectionInputs& in);

} // namespace tovr
