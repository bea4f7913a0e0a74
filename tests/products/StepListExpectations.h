/*
 * Shared helpers for the product step-list tests. lookAt profiles a Mac, runs the product's
 * prober, then passes both results to the product's spine provider to get the ordered step list.
 * workflowOn does the same for a fixture Mac, with the product held as the running config while
 * the list is built. expectWorkflow compares a real list row by row against ExpectedStep rows.
 * brewSteps gives those rows for each fixture kind, and cliSteps derives its rows from them.
 */
#pragma once

#include "model/ProductConfig.h"
#include "model/SetupProber.h"
#include "model/SetupWorkflow.h"
#include "model/SpineProvider.h"
#include "support/FixtureMac.h"
#include "support/ScopedProductConfig.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tovr::test {

// A product's look at one Mac: what its prober finds and its step list.
struct Look {
    // profile and probes are filled first and steps last, because the spine is computed from the
    // other two.
    SystemProfile profile;
    SetupProbeBundle probes;
    QList<WorkflowStep> steps;
};
// One ShellRunner is built from the services and shared by the profiler and the prober, so both
// run commands through the same process runner and tool locations. Members of a braced initialiser
// are evaluated left to right, so profile is ready before probes. steps starts empty and is
// assigned afterwards, once both inputs exist.
inline Look lookAt(const ProductConfig& product, const AppServices& services,
                   const std::shared_ptr<const SystemEnvironment>& environment) {
    const ShellRunner shell{services.processRunner, services.toolLocations};
    Look look{SystemProfiler{shell, services.fs, environment}.profile(),
              product.prober->probe(shell, services.fs),
              {}};
    look.steps = *product.spineProvider->spine(std::nullopt, look.profile, look.probes);
    return look;
}

// The product's step list on a fixture Mac, the product running.
inline QList<WorkflowStep> workflowOn(const ProductConfig& product, const FixtureMac& mac) {
    // `running` lives until the function returns, so the whole lookup happens while this product
    // is the running config.
    const ScopedProductConfig running(product);
    return lookAt(product, mac.services(), mac.environment()).steps;
}

// One row of an expected step list: the domain, where it sits, its verdict and the ids of
// the fixes it offers.
struct ExpectedStep {
    const char* domain;
    DomainPlacement placement;
    SetupDiagnosisClassification classification;
    // Compared in order with the ids of the stage's actions, so an empty list means the stage must
    // offer no actions at all.
    QStringList fixes;
};

inline void expectWorkflow(const QList<WorkflowStep>& steps, const QList<ExpectedStep>& expected) {
    // ASSERT rather than EXPECT: if the lengths differ the test stops here, before the index loop
    // can read past the end of the shorter list.
    ASSERT_EQ(steps.size(), expected.size());
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        const auto& want = expected[i];
        // Every failure inside this iteration is tagged with the expected domain, so a mismatch
        // names the row it came from.
        SCOPED_TRACE(want.domain);
        EXPECT_EQ(step.stage->domainID(), want.domain);
        EXPECT_EQ(step.placement, want.placement);
        EXPECT_EQ(step.stage->diagnosis().classification, want.classification);
        // Ids are gathered in the stage's own order, so the same fixes listed in another order
        // still fail.
        QStringList ids;
        for (const auto& action : step.stage->actions())
            ids << action.id;
        EXPECT_EQ(ids, want.fixes);
    }
}

// The Homebrew product's step list on each fixture Mac, as a reader of the Mac's
// description expects it.
inline QList<ExpectedStep> brewSteps(FixtureMac::Kind kind) {
    using C = SetupDiagnosisClassification;
    // One-letter aliases keep each expected row on a single line.
    constexpr auto P = DomainPlacement::primary;
    constexpr auto O = DomainPlacement::optional;
    switch (kind) {
    // Every row here expects fixable except agent-docs, which expects ready with no fixes.
    case FixtureMac::Kind::newAppleSilicon: // needs everything
        return {{"clt", P, C::fixable, {"clt"}},
                {"homebrew", P, C::fixable, {"homebrew"}},
                {"warp", P, C::fixable, {"brew:warp"}},
                {"ai-claude", O, C::fixable, {"brew:claude", "brew:claude-code@latest"}},
                {"codex", O, C::fixable, {"brew:codex", "brew:chatgpt"}},
                {"project", O, C::fixable, {"example:simple"}},
                {"skills", O, C::fixable, {}},
                {"mcp", O, C::fixable, {}},
                {"editor", O, C::fixable, {"brew:zed", "brew:visual-studio-code"}},
                {"shell-config", O, C::fixable, {"shell-config"}},
                {"languages", O, C::fixable, {}},
                {"agent-docs", O, C::ready, {}},
                {"git", O, C::fixable, {}}};
    // This list has twelve rows where the others have thirteen, so the size assertion alone
    // catches a codex step that should be absent.
    case FixtureMac::Kind::intelWithThreeJDKs: // no Codex step on Intel
        return {{"clt", P, C::ready, {}},
                {"homebrew", P, C::ready, {}},
                {"warp", P, C::fixable, {"brew:warp"}},
                {"ai-claude", O, C::fixable, {"brew:claude", "brew:claude-code@latest"}},
                {"project", O, C::fixable, {"example:simple", "example:coding"}},
                {"skills", O, C::fixable, {}},
                {"mcp", O, C::fixable, {}},
                {"editor", O, C::ready, {}},
                {"shell-config", O, C::fixable, {"shell-config"}},
                {"languages", O, C::fixable, {}},
                {"agent-docs", O, C::fixable, {"env-doc"}},
                {"git", O, C::fixable, {}}};
    // Only project, skills, mcp, languages and agent-docs stay fixable here. project offers two
    // examples, against one on the new Mac.
    case FixtureMac::Kind::developerAppleSilicon: // the open stages and the note left
        return {{"clt", P, C::ready, {}},
                {"homebrew", P, C::ready, {}},
                {"warp", P, C::ready, {}},
                {"ai-claude", O, C::ready, {}},
                {"codex", O, C::ready, {}},
                {"project", O, C::fixable, {"example:simple", "example:coding"}},
                {"skills", O, C::fixable, {}},
                {"mcp", O, C::fixable, {}},
                {"editor", O, C::ready, {}},
                {"shell-config", O, C::ready, {}},
                {"languages", O, C::fixable, {}},
                {"agent-docs", O, C::fixable, {"env-doc"}},
                {"git", O, C::ready, {}}};
    // All thirteen rows are fixable, clt and homebrew included, and each offers its install fix.
    case FixtureMac::Kind::broken: // Intel Homebrew on Apple silicon is replaced, not repaired
        return {{"clt", P, C::fixable, {"clt"}},
                {"homebrew", P, C::fixable, {"homebrew"}},
                {"warp", P, C::fixable, {"brew:warp"}},
                {"ai-claude", O, C::fixable, {"brew:claude", "brew:claude-code@latest"}},
                {"codex", O, C::fixable, {"brew:codex", "brew:chatgpt"}},
                {"project", O, C::fixable, {"example:simple", "example:coding"}},
                {"skills", O, C::fixable, {}},
                {"mcp", O, C::fixable, {}},
                {"editor", O, C::fixable, {"brew:zed", "brew:visual-studio-code"}},
                {"shell-config", O, C::fixable, {"shell-config"}},
                {"languages", O, C::fixable, {}},
                {"agent-docs", O, C::fixable, {"env-doc"}},
                {"git", O, C::fixable, {}}};
    }
    // Reached only for a Kind outside the four cases. The empty list then makes expectWorkflow
    // demand an empty step list.
    return {};
}

// The command-line product's list is the Homebrew product's with the shell set up second,
// as a primary step.
inline QList<ExpectedStep> cliSteps(FixtureMac::Kind kind) {
    // Example with newAppleSilicon: shell-config sits at index 9. takeAt removes it, its placement
    // changes from optional to primary, and insert(1, …) puts it straight after clt, which moves
    // homebrew to index 2. The break ends the loop at once because the list has just changed under
    // the index. With no shell-config row, the list comes back unchanged.
    auto steps = brewSteps(kind);
    for (qsizetype i = 0; i < steps.size(); ++i)
        if (QByteArray(steps[i].domain) == "shell-config") {
            ExpectedStep shell = steps.takeAt(i);
            shell.placement = DomainPlacement::primary;
            steps.insert(1, shell);
            break;
        }
    return steps;
}

} // namespace tovr::test
