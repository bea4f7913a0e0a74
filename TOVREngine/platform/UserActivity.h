#pragma once

#include <QString>

namespace tovr {

// While one lives, the Mac treats the application as busy with work the user asked for: it is
// not napped (its timers and its reading of a child's output keep their pace) and the Mac does
// not sleep when idle. Elsewhere it only counts. Made and ended on one thread.
class UserActivity {
public:
    explicit UserActivity(const QString& reason);
    ~UserActivity();
    UserActivity(const UserActivity&) = delete;
    UserActivity& operator=(const UserActivity&) = delete;

    // How many are held now, in the whole process.
    static int held();

#ifdef __APPLE__
private:
    void* token_ = nullptr; // the Mac's activity, retained (nothing to hold elsewhere)
#endif
};

#ifdef __APPLE__
// The Mac's side, in Objective-C++ (UserActivityMac.mm).
void* beginMacUserActivity(const QString& reason);
void endMacUserActivity(void* token);
#endif

} // namespace tovr
