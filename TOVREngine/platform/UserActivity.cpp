/*
 * Counts the live UserActivity objects in one process-wide atomic; on Apple platforms each also
 * begins and ends the Mac's activity.
 */
#include "platform/UserActivity.h"

#include <atomic>

namespace tovr {

namespace {
std::atomic<int> heldNow{0};
} // namespace

UserActivity::UserActivity([[maybe_unused]] const QString& reason) {
#ifdef __APPLE__
    token_ = beginMacUserActivity(reason);
#endif
    ++heldNow;
}

UserActivity::~UserActivity() {
#ifdef __APPLE__
    endMacUserActivity(token_);
#endif
    --heldNow;
}

int UserActivity::held() {
    return heldNow.load();
}

} // namespace tovr
