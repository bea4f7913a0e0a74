#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace tovr {

// One copy of the application per user at a time: two would write the same files at once.
// The first to start holds a lock file (with its process id) in `folder` and listens there;
// a later start asks it to come to the front, and then ends. A lock whose process has ended
// is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder` is the user's own folder for the application; it is made when missing.
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this copy is the one that runs; false when another runs and was asked to
    // come to the front (or could not be told), and this copy should end.
    bool isFirst() const { return first_; }

Q_SIGNALS:
    // Another start asked this copy to come to the front.
    void raiseRequested();

private:
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    bool first_ = false;
};

} // namespace tovr
