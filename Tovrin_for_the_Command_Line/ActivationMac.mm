#include "Activation.h"

#import <AppKit/AppKit.h>

namespace tovr {

void yieldActivationTo(qint64 pid) {
    if (@available(macOS 14.0, *)) {
        @autoreleasepool {
            NSRunningApplication* running = [NSRunningApplication
                runningApplicationWithProcessIdentifier:static_cast<pid_t>(pid)];
            if (running)
                [NSApp yieldActivationToApplication:running];
        }
    }
}

void activateApplication() {
    if (@available(macOS 14.0, *)) {
        [NSApp activate];
    } else {
        // The only way before macOS 14, where it is not yet deprecated.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
        [NSApp activateIgnoringOtherApps:YES];
#pragma clang diagnostic pop
    }
}

} // namespace tovr
