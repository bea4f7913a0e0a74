#include "model/stages/SharedStage.h"

namespace tovr {

// Skills for the agents, from the skills catalogue (model/catalogues/AgentSkill); the section
// builds the fixes from the ticked ones.
SharedStage skillsStage() {
    static constexpr const char* kBody =
        "Skills add new capabilities to AI agents. Some skills are just instructions; some run "
        "code. Type '/' (slash) in AI chat to see available skills.";
    return {StageID::skills,
            [](const SystemProfile&, const SetupProbeBundle& probes) {
                return SharedStage::foldersUnknown("Add SKILLS", probes)
                    .value_or(SharedStage::fixable("Add SKILLS", kBody));
            },
            SharedStage::noFixes,
            SharedStage::screenOf("Skills", "Add SKILLS", kBody),
            {}};
}

} // namespace tovr
