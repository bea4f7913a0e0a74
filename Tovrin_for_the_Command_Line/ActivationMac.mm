#include "Activation.h"

#import <AppKit/AppKit.h>

// The Command Line Tools of macOS 13 have an SDK without the cooperative activation.
#if defined(__MAC_14_0) && __MAC_OS_X_VERSION_MAX_ALLOWED >= __MAC_14_0
#define TOVR_HAS_COOPERATIVE_ACTIVATION 1
#endif

namespace tovr {

void yieldActivationTo(qint64 pid) {
#ifdef TOVR_HAS_COOPERATIVE_ACTIVATION
    if (@available(macOS 14.0, *)) {
        @autoreleasepool {
            NSRunningApplication* running = [NSRunningApplication
                runningApplicationWithProcessIdentifier:static_cast<pid_t>(pid)];
            if (running)
                [NSApp yieldActivationToApplication:running];
        }
    }
#else
    (void)pid;
#endif
}

void activateApplication() {
#ifdef TOVR_HAS_COOPERATIVE_ACTIVATION
    if (@available(macOS 14.0, *)) {
        [NSApp activate];
        return;
    }
#endif
    // The only way before macOS 14, where it is not yet deprecated.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
    [NSApp activateIgnoringOtherApps:YES];
#pragma clang diagnostic pop
}

} // namespace tovr
