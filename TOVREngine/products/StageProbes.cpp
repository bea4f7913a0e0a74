/*
 * Chooses which stage probes a product runs, runs them at once, and folds their results into one
 * SetupProbeBundle. rowsProbed picks the table rows. probeStages puts a login-shell row ahead of
 * them, runs each row's probe concurrently, and then applies the returned ProbeFacts one after
 * another on the calling thread. stageQuestions gathers what the same rows would ask the login
 * shell.
 */
#include "products/StageProbes.h"

#include "platform/Concurrently.h"

#include <algorithm>

namespace tovr {

namespace {

ProbeFacts loginShellFacts(const StageProbeContext& context) {
    // Locations are read while the probe runs, and only three values are captured, so the closure
    // needs nothing from the context when it is applied later.
    const ToolLocations locations = context.shell.toolLocations();
    return [unanswered = locations.unanswered, partial = locations.partial,
            unread = locations.unreadShell()](SetupProbeBundle& b) {
        b.loginShellUnanswered = unanswered;
        b.loginShellPartial = partial;
        b.loginShellUnread = unread;
    };
}

// The rows a product's probe runs: those of `stages` and of its primary tool's stage, each
// probe once.
QList<StageProbeRow> rowsProbed(StageID primary, const QList<StageID>& stages) {
    QList<StageProbeRow> rows;
    // The primary stage goes first. Example: primary homebrew with stages [clt, homebrew,
    // claudeCli] keeps homebrew, then clt (profileOnly); the second homebrew shares a probe and is
    // skipped, and claudeCli is a primary tool that is not primary here. Result: [homebrew, clt].
    for (const StageID id : QList{primary} + stages) {
        const StageProbeRow& row = stageProbeTable[indexOf(id)];
        if (row.probe && (!row.primaryTool || id == primary) &&
            std::none_of(rows.cbegin(), rows.cend(),
                         [&](const StageProbeRow& r) { return r.probe == row.probe; }))
            rows << row;
    }
    return rows;
}

} // namespace

ProbeFacts profileOnly(const StageProbeContext&) {
    return [](SetupProbeBundle&) {};
}

QStringList stageQuestions(const ShellRunner& shell, const std::shared_ptr<FileSystemOperating>& fs,
                           StageID primary, const QList<StageID>& stages) {
    QStringList questions;
    for (const StageProbeRow& row : rowsProbed(primary, stages))
        if (row.questions)
            questions << row.questions({shell, fs, row.id});
    return questions;
}

SetupProbeBundle probeStages(const ShellRunner& shell,
                             const std::shared_ptr<FileSystemOperating>& fs, StageID primary,
                             const QList<StageID>& stages) {
    // The login-shell row carries the primary id, but only its probe is called, with that id.
    QList<StageProbeRow> run{{primary, loginShellFacts}};
    run << rowsProbed(primary, stages);
    SetupProbeBundle bundle;
    for (const ProbeFacts& facts : concurrentlyMap(run, [&](const StageProbeRow& row) {
             return row.probe({shell, fs, row.id});
         }))
        facts(bundle);
    return bundle;
}

} // namespace tovr
