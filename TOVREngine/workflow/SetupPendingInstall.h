#pragma once

#include "model/SetupRemediation.h"
#include "model/StageIDFwd.h"

#include <QList>
#include <QString>

#include <variant>

namespace tovr {

// One approved install of the setup flow, run by the install sheet. `stage` is the stage it
// was started on: its end acts on that stage, whatever the flow shows by then.
struct SetupPendingInstall {
    // A button of the stage's section asked for it; a section with more than one install
    // names which (a product's group, a folder the user picked), the others leave it empty.
    struct SectionButton {
        QString name;
        bool operator==(const SectionButton&) const = default;
    };
    // What asked for it: the section, or one fix of the stage's list by its own button.
    using Source = std::variant<SectionButton, SetupRemediation>;

    Source source;
    QString title;
    QList<SetupRemediation> remediations; // run in order
    bool continuesPastFailure = false;
    StageID stage{};
    bool operator==(const SetupPendingInstall&) const = default;
};

} // namespace tovr
