/*
 * Keeps a product's list of cask items in step with the fixes the stage offers and the ticks
 * stored in the shared selections. It then installs the ticked, offered items together as one
 * section-button install that continues past a failure. Every method reads the Offered map built
 * by offeredByID, keyed by remediation ID.
 */
#include "workflow/stages/CaskSection.h"

#include "workflow/SetupSelections.h"

namespace tovr {

CaskSection::CaskSection(StageScope scope, Entry entry)
    : scope_(std::move(scope)), entry_(std::move(entry)) {}

CaskSection::Offered CaskSection::offeredByID(const QList<SetupRemediation>& fixes) {
    Offered offered;
    for (const auto& fix : fixes)
        offered.insert(fix.id(), fix);
    return offered;
}

void CaskSection::seed(const Offered& offered) {
    auto* selections = scope_.selections;
    // Seeding happens once per stage domain, because the done-set lives in the selections, which
    // outlive the body; later calls keep the user's unticks.
    if (!selections || selections->didSeedCasks.contains(scope_.domainID()))
        return;
    selections->didSeedCasks.insert(scope_.domainID());
    for (auto it = offered.constBegin(); it != offered.constEnd(); ++it)
        selections->selectedCasks.insert(it.key());
}

QList<CaskSection::Row> CaskSection::rows(const Offered& offered) const {
    QList<Row> rows;
    for (const auto& item : entry_.items) {
        // Items the stage no longer offers still get a row, but they never show as ticked, even if
        // their ID stays selected.
        const bool isOffered = offered.contains(item.remediationID);
        const bool ticked = isOffered && scope_.selections &&
                            scope_.selections->selectedCasks.contains(item.remediationID);
        rows.append({item.remediationID, item.label, item.accessibilityID, isOffered, ticked});
    }
    return rows;
}

void CaskSection::setTicked(const QString& remediationID, bool ticked) {
    if (!scope_.selections)
        return;
    if (ticked)
        scope_.selections->selectedCasks.insert(remediationID);
    else
        scope_.selections->selectedCasks.remove(remediationID);
}

QList<SetupRemediation> CaskSection::chosenFixes(const Offered& offered) const {
    QList<SetupRemediation> fixes;
    if (!scope_.selections)
        return fixes;
    // The chosen fixes follow the entry's item order, not the map's order.
    for (const auto& item : entry_.items) {
        const auto it = offered.constFind(item.remediationID);
        if (it != offered.constEnd() &&
            scope_.selections->selectedCasks.contains(item.remediationID))
            fixes.append(*it);
    }
    return fixes;
}

void CaskSection::install(const Offered& offered) {
    const auto fixes = chosenFixes(offered);
    if (!fixes.isEmpty())
        scope_.requestInstall(SetupPendingInstall::SectionButton{entry_.installID}, entry_.title,
                              fixes, true);
}

} // namespace tovr
