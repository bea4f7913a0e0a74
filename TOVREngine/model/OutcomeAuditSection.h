#pragma once

#include <QString>
#include <QStringList>

namespace tovr {

// A titled list of findings on the outcome screen.
struct OutcomeAuditSection {
    QString title;
    QStringList items;
    bool unknown = false; // the items say what could not be learnt, not what is in place
    bool operator==(const OutcomeAuditSection&) const = default;
};

} // namespace tovr
