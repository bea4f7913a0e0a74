#include "platform/UserActivity.h"

#import <Foundation/Foundation.h>

namespace tovr {

void* beginMacUserActivity(const QString& reason) {
    @autoreleasepool {
        id<NSObject> activity =
            [NSProcessInfo.processInfo beginActivityWithOptions:NSActivityUserInitiated
                                                         reason:reason.toNSString()];
        return (__bridge_retained void*)activity;
    }
}

void endMacUserActivity(void* token) {
    if (!token)
        return;
    @autoreleasepool {
        id<NSObject> activity = (__bridge_transfer id<NSObject>)token;
        [NSProcessInfo.processInfo endActivity:activity];
    }
}

} // namespace tovr
