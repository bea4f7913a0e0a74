#include "Activation.h"

#include "platform/Logging.h"

#import <AppKit/AppKit.h>
#include <dispatch/dispatch.h>

#include <QString>

// The Command Line Tools of macOS 13 have an SDK without the cooperative activation.
#if defined(__MAC_14_0) && __MAC_OS_X_VERSION_MAX_ALLOWED >= __MAC_14_0
#define TOVR_HAS_COOPERATIVE_ACTIVATION 1
#endif

namespace tovr {

void bringRunningCopyForward(qint64 pid) {
    @autoreleasepool {
        NSRunningApplication* running =
            [NSRunningApplication runningApplicationWithProcessIdentifier:static_cast<pid_t>(pid)];
        // A copy started outside a bundle has nothing for the system to open.
        NSURL* bundle = running.bundleURL;
        if (!bundle)
            return;
        // Opening an application that runs activates it, as the Dock and `open` do: the system
        // itself hands it the front, which a start that is not in front cannot.
        NSWorkspaceOpenConfiguration* configuration = [NSWorkspaceOpenConfiguration configuration];
        configuration.activates = YES;
        configuration.addsToRecentItems = NO;
        // The answer comes on a queue of the system's: this start ends once the request is
        // answered, or after a few seconds, never before it has gone out.
        dispatch_semaphore_t answered = dispatch_semaphore_create(0);
        [NSWorkspace.sharedWorkspace
            openApplicationAtURL:bundle
                   configuration:configuration
               completionHandler:^(NSRunningApplication* opened, NSError* error) {
                 if (!opened && error)
                     qCWarning(lcProcess).noquote()
                         << "Couldn't bring the running copy forward:"
                         << QString::fromNSString(error.localizedDescription);
                 dispatch_semaphore_signal(answered);
               }];
        dispatch_semaphore_wait(answered, dispatch_time(DISPATCH_TIME_NOW, 3 * NSEC_PER_SEC));
    }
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
