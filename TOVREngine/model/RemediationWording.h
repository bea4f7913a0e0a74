#pragma once

#include "model/Remediation.h"

#include <QString>

namespace tovr {

// What the progress screen of a Java doctor's or an audit stage's fix says: its header, and
// the sentences it ends with.
struct RemediationWording {
    static QString title(const Remediation& remediation);
    static QString subtitle(const Remediation& remediation);
    static QString successMessage(const Remediation& remediation);
    // "Install failed (exit code N)."
    static QString failureSentence(qint32 exitCode);
    // Markdown: the failure sentence, then the troubleshooting article.
    static QString failureMessage(qint32 exitCode);
};

} // namespace tovr
