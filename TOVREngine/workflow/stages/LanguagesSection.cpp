/*
 * Keeps the per-language detection results read from disk and the ticks held in the shared
 * selections, and joins them into rows and one install. diskRead works in two steps: the outer
 * call detects every language, and the returned apply step stores the map in statuses_. Every
 * choice goes through isSetUp, so a language detected as AlreadySetUp is shown disabled, refused a
 * tick, and left out of the install.
 */
#include "workflow/stages/LanguagesSection.h"

#include "workflow/SetupSelections.h"

namespace tovr {

namespace {

// A language missing from the map counts as not set up.
bool isSetUp(const LanguagesSection::Statuses& statuses, TOVRLanguage language) {
    const auto it = statuses.constFind(language);
    return it != statuses.constEnd() && it->as<LanguageDetector::Status::AlreadySetUp>();
}

} // namespace

LanguagesSection::LanguagesSection(StageScope scope, std::shared_ptr<FileSystemOperating> fs)
    : scope_(std::move(scope)), detector_{std::move(fs)} {}

DiskRead LanguagesSection::diskRead() {
    // The detector is captured by copy, so detection doesn't touch the section; only the returned
    // apply step writes statuses_.
    return [this, detector = detector_]() -> DiskApply {
        Statuses statuses;
        // With no file system the map stays empty, and rows then reads every language as not
        // installed.
        if (detector.fs)
            for (const auto language : allTOVRLanguages)
                statuses.insert(language, detector.detect(language));
        return [this, statuses] { statuses_ = statuses; };
    };
}

QSet<TOVRLanguage> LanguagesSection::selected() const {
    return scope_.selections ? scope_.selections->selectedLanguages : QSet<TOVRLanguage>{};
}

void LanguagesSection::setTicked(TOVRLanguage language, bool ticked) {
    // Unticking is always allowed, so a tick left on a language that is now set up can still be
    // cleared; only ticking a set-up language is refused.
    if (!scope_.selections || (ticked && isSetUp(statuses_, language)))
        return;
    if (ticked)
        scope_.selections->selectedLanguages.insert(language);
    else
        scope_.selections->selectedLanguages.remove(language);
}

QList<SetupRemediation> LanguagesSection::fixes() const {
    return LanguageDetector::remediations(chosen());
}

void LanguagesSection::install() {
    const auto fixes = this->fixes();
    if (!fixes.isEmpty())
        scope_.requestInstall({}, QStringLiteral("Install languages"), fixes, true);
}

QList<LanguagesSection::Row> LanguagesSection::rows(const Statuses& statuses,
                                                    const QSet<TOVRLanguage>& selected) {
    QList<Row> rows;
    for (const auto language : allTOVRLanguages) {
        const auto status = statuses.value(language, LanguageDetector::Status::notInstalled());
        // A set-up language gets a disabled row that shows unticked even while it stays in the
        // selections.
        const bool setUp = isSetUp(statuses, language);
        rows.append({language, displayName(language), status.text(),
                     status.as<LanguageDetector::Status::ManagedByOther>() != nullptr, !setUp,
                     !setUp && selected.contains(language)});
    }
    return rows;
}

QSet<TOVRLanguage> LanguagesSection::chosen(const Statuses& statuses,
                                            const QSet<TOVRLanguage>& selected) {
    QSet<TOVRLanguage> chosen;
    for (const auto language : selected)
        if (!isSetUp(statuses, language))
            chosen.insert(language);
    return chosen;
}

} // namespace tovr
