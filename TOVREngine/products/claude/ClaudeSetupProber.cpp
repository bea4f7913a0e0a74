/*
 * Probes the Claude product's stages and lists their login-shell questions. Both use the stage
 * list from ClaudeSpineProvider::stageSlots with the Claude CLI as the lead stage, so the
 * questions and the probes cover the same stages.
 */
#include "products/claude/ClaudeSetupProber.h"

#include "products/StageProbes.h"
#include "products/claude/ClaudeSpineProvider.h"

namespace tovr {

SetupProbeBundle ClaudeSetupProber::probe(const ShellRunner& shell,
                                          const std::shared_ptr<FileSystemOperating>& fs) const {
    return probeStages(shell, fs, StageID::claudeCli,
                       stageIDsOf(ClaudeSpineProvider::stageSlots()));
}

QStringList
ClaudeSetupProber::loginShellQuestions(const ShellRunner& shell,
                                       const std::shared_ptr<FileSystemOperating>& fs) const {
    return stageQuestions(shell, fs, StageID::claudeCli,
                          stageIDsOf(ClaudeSpineProvider::stageSlots()));
}

} // namespace tovr
