#pragma once

#include "support/HeldCall.h"
#include "workflow/SetupActionProgressModel.h"

#include <QCoreApplication>
#include <QThread>

namespace tovr::test {

// Runs the install sheet's fixes from scripts named by fix id; each call is recorded as the
// id, the password dialog's sentence and "gui" or "worker", the thread it ran on.
class ScriptedFixStarter : public ScriptedCalls {
public:
    // A fix that exits with `code` after printing `lines`.
    void exits(const QString& fixID, qint32 code, const QStringList& lines = {}) {
        QList<StreamEvent> events;
        for (const auto& line : lines)
            events.append(StreamEvent::output(line));
        events.append(StreamEvent::completed(code));
        script(fixID, {events});
    }

    SetupActionProgressModel::FixStarter starter() const {
        return [calls = ScriptedCalls(*this)](const SetupRemediation& fix, const QString& reason,
                                              const StreamSink& sink, WorkerTask& task) {
            const bool gui = QThread::currentThread() == QCoreApplication::instance()->thread();
            calls.answer({fix.id(), reason, gui ? QStringLiteral("gui") : QStringLiteral("worker")},
                         sink, task);
        };
    }
};

} // namespace tovr::test
