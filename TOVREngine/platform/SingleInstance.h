#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace tovr {

// One copy of the application per user at a time: two would write the same files at once.
// The first to start holds a lock file (with its process id) in `folder` and listens there;
// a later start asks it to come to the front, and ends once it has answered. A lock whose
// process has ended is taken over. Only a copy of this user's, proven by its lock and its
// answer, sends a start away: whatever else stands in the way (a folder that cannot be made,
// a lock or socket of another user's) lets this copy run, and says why.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Called with the running copy's process id once it has answered that its window is up:
    // where the system gives the front only on request (a Mac), this start then asks for it.
    using Raised = std::function<void(qint64 pid)>;
    // `folder` is the user's own folder for the application; it is made when missing.
    explicit SingleInstance(const QString& folder, Raised raised = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this copy is the one that runs; false when another copy of ours runs and
    // answered that it comes to the front, and this copy should end.
    bool isFirst() const { return first_; }
    // Why this copy could not make sure it is alone; empty when it could.
    QString problem() const { return problem_; }

Q_SIGNALS:
    // Another start asked this copy to come to the front.
    void raiseRequested();

private:
    // Takes the lock, or asks the copy that holds it to come forward.
    void claim(const QString& folder, const Raised& raised);
    bool askHolder(const QString& address, const Raised& raised);
    void listen(const QString& address);
    void runUnsure(const QString& why);

    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    bool first_ = false;
    QString problem_;
};

} // namespace tovr
