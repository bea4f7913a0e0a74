/*
 * Probes git and GitHub CLI state for the git stage. Five ClaudeProbes facts, each tagged with the
 * program it belongs to, run concurrently alongside a lookup of the global git config file. The
 * returned closure copies each fact's answer into its bundle field and passes each unanswered part
 * to addUnanswered.
 */
#include "products/StageProbeContext.h"

#include "platform/Concurrently.h"
#include "services/GitSetup.h"

namespace tovr {

namespace {

// In the order the stage's row names them.
enum Program : std::size_t { git, gh };

} // namespace

ProbeFacts gitFacts(const StageProbeContext& context) {
    // check turns a const member-function fact into a task for concurrently. The task captures
    // context by reference and is run inside gitFacts itself.
    const auto check = [&](Program program, bool (ClaudeProbes::*fact)() const) {
        return [&context, program, fact] {
            return watched(
                context, [fact](const ClaudeProbes& p) { return (p.*fact)(); }, program);
        };
    };
    // The order of these six tasks is the order the closure unpacks them in. Reordering one
    // without the other puts facts into the wrong bundle fields.
    const auto found = concurrently(
        check(gh, &ClaudeProbes::ghPresent), check(git, &ClaudeProbes::gitIdentitySet),
        check(gh, &ClaudeProbes::ghAuthed), check(git, &ClaudeProbes::gitUsesGhCredentials),
        check(git, &ClaudeProbes::gitHasGitHubCredential),
        [&] { return GitSetup::globalConfigFile(*context.fs, context.shell.toolLocations()); });
    return [found](SetupProbeBundle& bundle) {
        const auto& [ghFound, identity, authed, helper, credential, configFile] = found;
        bundle.ghPresent = ghFound.first;
        bundle.gitIdentitySet = identity.first;
        bundle.ghAuthed = authed.first;
        bundle.gitUsesGhCredentials = helper.first;
        bundle.gitHasGitHubCredential = credential.first;
        bundle.gitConfigFile = configFile;
        // The config-file lookup isn't watched, so it has no unanswered part to add.
        for (const auto& silent :
             {ghFound.second, identity.second, authed.second, helper.second, credential.second})
            addUnanswered(bundle, silent);
    };
}

QStringList gitQuestions(const StageProbeContext& context) {
    return context.claudeChecks().gitQuestions();
}

} // namespace tovr
