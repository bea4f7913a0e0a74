#include "model/RemediationWording.h"

#include "model/ProductConfig.h"

namespace tovr {

QString RemediationWording::failureSentence(qint32 exitCode) {
    return QStringLiteral("Install failed (exit code ") + QString::number(exitCode) +
           QStringLiteral(").");
}

QString RemediationWording::failureMessage(qint32 exitCode) {
    return failureSentence(exitCode) + QStringLiteral(" The article at [Lumbrook](") +
           ProductConfig::current().urls.troubleshooting.toString(QUrl::FullyEncoded) +
           QStringLiteral(") may help.");
}

QString RemediationWording::title(const Remediation& remediation) {
    return RemediationKind::filled(remediation.row().progressTitle, remediation.payloadText());
}

QString RemediationWording::subtitle(const Remediation& remediation) {
    return QString::fromUtf8(remediation.row().progressSubtitle);
}

QString RemediationWording::successMessage(const Remediation& remediation) {
    return QString::fromUtf8(remediation.row().successMessage);
}

} // namespace tovr
