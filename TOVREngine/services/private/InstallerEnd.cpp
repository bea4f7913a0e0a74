/*
 * Maps an installer outcome onto the sink: each case sends at most one output line and then one
 * final event, either completed with an exit code or canceled.
 */
#include "services/private/InstallerEnd.h"

namespace tovr {

QString installerStartLine() {
    return QStringLiteral("Running /usr/sbin/installer (macOS will ask for your password)…");
}

void reportInstallerEnd(const BrewRunner::InstallerOutcome& outcome, const QString& failedPrefix,
                        const BrewRunner::Sink& sink) {
    using Kind = BrewRunner::InstallerOutcome::Kind;
    switch (outcome.kind) {
    case Kind::installed:
        sink(StreamEvent::output(QStringLiteral("Installer completed.")));
        sink(StreamEvent::completed(0));
        return;
    case Kind::canceled:
        // A cancel sends neither an output line nor an exit code.
        sink(StreamEvent::canceled());
        return;
    case Kind::failed:
        sink(StreamEvent::output(failedPrefix + outcome.message));
        sink(StreamEvent::completed(1));
        return;
    }
}

} // namespace tovr
