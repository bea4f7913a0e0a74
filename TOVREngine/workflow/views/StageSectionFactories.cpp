/*
 * Builds the section view for a stage's special kind by indexing a compile-time table of factory
 * functions with the kind variant's active index. Each entry records which alternative it serves,
 * worked out from the entry's type parameter rather than its position. The static_assert then
 * requires entry i to serve alternative i and to have a function, so adding an alternative without
 * an entry, or listing entries out of order, fails to compile. makeStageSection needs no switch,
 * because the table's index is the variant's index.
 */
#include "workflow/views/StageSectionFactories.h"

#include "workflow/StageBodyModels.h"
#include "workflow/views/stages/CaskSectionView.h"
#include "workflow/views/stages/GitSectionView.h"
#include "workflow/views/stages/GroupedInstallSectionView.h"
#include "workflow/views/stages/LanguagesSectionView.h"
#include "workflow/views/stages/MCPSectionView.h"
#include "workflow/views/stages/ProjectSectionView.h"
#include "workflow/views/stages/SkillsSectionView.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <variant>

namespace tovr {

namespace {

using Kind = SpineRenderPolicy::SpecialStageKind;
using Kinds = decltype(Kind::value);
using SectionFactory = StageSectionView* (*)(const Kind& kind, const SectionInputs& in);

// The place of `Case` among the alternatives of `Kinds`.
template <class Case, class Variant> struct KindIndex;
// Counts the alternatives that come before the first one equal to Case.
template <class Case, class... Cases> struct KindIndex<Case, std::variant<Cases...>> {
    static constexpr std::size_t value = [] {
        std::size_t i = 0;
        (void)((!std::is_same_v<Case, Cases> && ++i) && ...);
        return i;
    }();
};

struct SectionFactoryEntry {
    std::size_t kind;
    SectionFactory make;
};

// Pairs the factory with the alternative index of Case, so the table can be checked against its
// own order.
template <class Case> constexpr SectionFactoryEntry entry(SectionFactory make) {
    return {KindIndex<Case, Kinds>::value, make};
}

// One entry per kind of section, in the order of the kinds: a section is one folder per floor
// and one entry here.
constexpr std::array<SectionFactoryEntry, std::variant_size_v<Kinds>> sectionFactories{{
    entry<Kind::GroupedInstall>([](const Kind& kind, const SectionInputs& in) -> StageSectionView* {
        // Both the grouped-install and cask sections take the kind's own payload, read by type.
        // The table lookup has already picked this entry for that alternative.
        return new GroupedInstallSectionView(in.scope, std::get<Kind::GroupedInstall>(kind.value),
                                             in.parent);
    }),
    entry<Kind::CaskMultiselect>(
        [](const Kind& kind, const SectionInputs& in) -> StageSectionView* {
            return new CaskSectionView(in.scope, std::get<Kind::CaskMultiselect>(kind.value),
                                       in.parent);
        }),
    entry<Kind::LanguagesMultiselect>(
        [](const Kind&, const SectionInputs& in) -> StageSectionView* {
            // The remaining kinds ignore the payload. Each gets its model for this stage's scope
            // from the body's models.
            return new LanguagesSectionView(in.models.languages(in.scope), in.parent);
        }),
    entry<Kind::ProjectActions>([](const Kind&, const SectionInputs& in) -> StageSectionView* {
        return new ProjectSectionView(in.models.project(in.scope), in.parent);
    }),
    entry<Kind::SkillsMultiselect>([](const Kind&, const SectionInputs& in) -> StageSectionView* {
        return new SkillsSectionView(in.models.skills(in.scope), in.context.urlOpener, in.parent);
    }),
    entry<Kind::MCPMultiselect>([](const Kind&, const SectionInputs& in) -> StageSectionView* {
        return new MCPSectionView(in.models.mcp(in.scope), in.context.urlOpener, in.parent);
    }),
    entry<Kind::GitActions>([](const Kind&, const SectionInputs& in) -> StageSectionView* {
        return new GitSectionView(in.models.git(in.scope), in.context.urlOpener, in.parent);
    }),
}};

// Runs at compile time over the whole table: entry i must serve alternative i and hold a factory.
constexpr bool everyKindHasItsFactory() {
    for (std::size_t i = 0; i < sectionFactories.size(); ++i)
        if (sectionFactories[i].kind != i || !sectionFactories[i].make)
            return false;
    return true;
}
static_assert(everyKindHasItsFactory(),
              "sectionFactories has one entry per SpecialStageKind case, in the variant's order");

} // namespace

// The active alternative's index picks the entry built for that same type, so std::get inside the
// factory reads the alternative that is actually held.
StageSectionView* makeStageSection(const Kind& kind, const SectionInputs& in) {
    return sectionFactories[kind.value.index()].make(kind, in);
}

} // namespace tovr
