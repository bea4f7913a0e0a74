#pragma once

#include <shared_mutex>

#include <sys/types.h>

namespace tovr {

// What our children leave running once they have ended: the members of a group whose leader
// we reaped, and daemons that left the group (fork, then setsid: ssh-agent). On Linux the
// application is their subreaper, so such a daemon comes back to us as a child of ours; what
// is ours among those children carries our mark (childMarkEntry()) or hides its environment.
// A child someone else in the application started (Qt's detached starts) is never reaped here.
class Leftovers {
public:
    // Makes this process the reaper of every orphan among its descendants. False where the
    // system has no such thing (a Mac: there an orphan goes to launchd, and what left our
    // groups is known only by the mark it carries).
    static bool becomeSubreaper();

    // Held by every start of a child, whoever starts it, until whoever reaps it knows it: a
    // sweep, which holds it alone, never takes a child being started for a leftover.
    static std::shared_lock<std::shared_mutex> startingChild();
    // The same for a start made on the GUI thread by someone else (Qt's detached starts),
    // which only a subreaper's sweep could take: elsewhere it holds nothing, so the GUI
    // thread never waits on a sweep there.
    static std::shared_lock<std::shared_mutex> startingDetached();

    // The leader of `group` was reaped while members of it lived on: the quit ends them.
    static void groupOutlivedLeader(pid_t group);

    // A child of ours was reaped; `question`: a shell asked one question. Once such a shell
    // has ended and no child of ours runs (another may still use the daemon its start-up files
    // started), what the shells asked left is ended: what carries their mark, and the adopted
    // children that carry it or hide their environment. Adopted children that exited are
    // reaped then too.
    static void childEnded(bool question);

    // The quit: every group that outlived its leader, every process carrying our mark, and
    // every adopted child that is ours are ended, and what was adopted is reaped.
    static void endAll();
};

} // namespace tovr
