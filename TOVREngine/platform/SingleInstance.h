#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QDeadlineTimer;

namespace tovr {

// One copy of the application per user at a time: two would write the same files at once.
// The first to start holds a lock on a file in `folder` for as long as it runs (the system
// lets go of it when the process ends, however it ends) and listens there; a later start asks
// it to come to the front, and ends once it has answered. The lock alone says whether a copy
// runs: what the file holds is only a note, and a file that is not ours is replaced. A copy
// that holds the lock but does not answer yet (it is still starting) is waited for. Whatever
// else stands in the way (a folder that cannot be made, a lock or socket of another user's, a
// disk without locks) lets this copy run, and says why.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Called with the running copy's process id once it has answered that its window is up:
    // where the system gives the front only on request (a Mac), this start then asks for it.
    using Raised = std::function<void(qint64 pid)>;
    // How long a start waits for the running copy to answer: one that has just taken the lock
    // answers once its window is up.
    static constexpr std::chrono::milliseconds kPatience{10000};
    // `folder` is the user's own folder for the application; it is made when missing.
    explicit SingleInstance(const QString& folder, Raised raised = {},
                            std::chrono::milliseconds patience = kPatience,
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this copy is the one that runs; false when another copy of ours runs, and
    // this copy should end.
    bool isFirst() const { return first_; }
    // Why this copy could not make sure it is alone (it runs), or why the running copy did
    // not come to the front (this one ends); empty when neither.
    QString problem() const { return problem_; }

Q_SIGNALS:
    // Another start asked this copy to come to the front.
    void raiseRequested();

private:
    enum class Take { Held, Busy, Again, Failed };
    // Takes the lock, or asks the copy that holds it to come forward, until `patience` ends.
    void claim(const QString& folder, const Raised& raised, std::chrono::milliseconds patience);
    Take take(const QString& path, QString* why);
    bool askHolder(const QString& address, const Raised& raised, const QDeadlineTimer& until);
    void listen(const QString& address);
    void runUnsure(const QString& why);

    int lock_ = -1; // the locked file, open for as long as this copy runs
    QLocalServer server_;
    bool first_ = false;
    QString problem_;
};

} // namespace tovr
