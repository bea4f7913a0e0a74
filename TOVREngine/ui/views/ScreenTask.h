#pragma once

namespace tovr {

// A screen whose work starts when the navigation host pushes its page (never when it is
// merely shown again, so un-minimising the window repeats nothing), and which may have pages
// of its own to step back through.
class ScreenTask {
public:
    virtual ~ScreenTask() = default;
    virtual void startTask() = 0;
    // The page came back on top because the pages above it were popped.
    virtual void screenReappeared() {}
    // "‹ Back" on a screen of several pages: true when it went to its own page before, false
    // when it has none and the window goes to the screen below.
    virtual bool goBack() { return false; }
};

} // namespace tovr
