#include "model/catalogues/LanguageRow.h"
#include "model/catalogues/TOVRLanguage.h"
#include "model/stages/SharedStage.h"

namespace tovr {

namespace {

// "A, B, or C", from the rows, so a language added there is offered here too.
QString languagesOffered() {
    QStringList names;
    for (const auto language : allTOVRLanguages)
        names << displayName(language);
    const QString last = names.takeLast();
    return names.isEmpty() ? last
                           : names.join(QStringLiteral(", ")) + QStringLiteral(", or ") + last;
}

} // namespace

// The languages the user ticks; the languages catalogue (model/catalogues/LanguageRow) says
// how each is found and installed, and its section builds the fixes.
SharedStage languagesStage() {
    SpineScreenCopy screen =
        SharedStage::screenOf("Programming languages", "Install programming languages", "");
    screen.body = QStringLiteral("Pick from %1. Choose more than one and this app sets up mise "
                                 "to manage versions.")
                      .arg(languagesOffered());
    return {StageID::languages,
            [](const SystemProfile&, const SetupProbeBundle&) {
                return SetupDiagnosis{
                    QStringLiteral("Install programming languages"),
                    QStringLiteral("Pick the languages you want. This app also installs a "
                                   "version manager where it's advisable (%1).")
                        .arg(LanguageRow::versionManagersSentence()),
                    SetupDiagnosisClassification::fixable};
            },
            SharedStage::noFixes,
            screen,
            {}};
}

} // namespace tovr
