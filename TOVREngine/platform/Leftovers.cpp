#include "platform/Leftovers.h"

#include "platform/PosixChild.h"
#include "platform/ProcessSweep.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace tovr {

namespace {

// A group whose leader was reaped, and its members then.
struct Group {
    pid_t id = 0;
    std::vector<pid_t> members;
};

struct State {
    std::shared_mutex starting;
    std::mutex lock; // guards the two below
    std::vector<Group> groups;
    bool questionEnded = false; // and its leftovers not yet looked for
};

State& state() {
    static auto* const state = new State; // never destroyed: children end at exit too
    return *state;
}

bool isSubreaper() {
#ifdef __linux__
    int on = 0;
    return ::prctl(PR_GET_CHILD_SUBREAPER, &on) == 0 && on != 0;
#else
    return false;
#endif
}

// Ends the adopted children that hold one of `marks` or hide their environment, and reaps
// them and every adopted child that has exited. Whoever calls it holds `starting` alone, so
// every child of ours that is not an adopted one is among PosixChild's live children (Qt's
// detached starts reap their own before they let go).
void sweepAdopted(const QList<QByteArray>& marks, std::unique_lock<std::shared_mutex>& alone,
                  bool whileNoChildRuns) {
    if (!isSubreaper())
        return;
    const pid_t self = ::getpid();
    // The children of what we end come to us in turn: look again, a few times.
    for (int round = 0; round < 8; ++round) {
        const std::vector<pid_t> live = PosixChild::livePids();
        std::vector<pid_t> ended;
        for (const ProcessEntry& process : processesOfUser()) {
            if (process.parent != self ||
                std::find(live.begin(), live.end(), process.pid) != live.end())
                continue;
            if (process.exited)
                ::waitpid(process.pid, nullptr, WNOHANG);
            else if (!marks.isEmpty() &&
                     environmentHolds(process.pid, marks) != EnvironmentHolds::no &&
                     ::kill(process.pid, SIGKILL) == 0)
                ended.push_back(process.pid);
        }
        if (ended.empty())
            return;
        // A moment for each to go; one held in the kernel is reaped by a later sweep. What
        // we killed is ours until reaped, so starts need not wait for it meanwhile.
        alone.unlock();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        for (const pid_t pid : ended)
            while (::waitpid(pid, nullptr, WNOHANG) == 0 &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        alone.lock();
        // A child started meanwhile may use what its start-up files start: a later sweep.
        if (whileNoChildRuns && PosixChild::liveCount() > 0)
            return;
    }
}

// Whether a process of ours is still in `group`: one of its members when its leader was
// reaped, one we adopted, or one that carries our mark. A group that ended may have given its
// number to a stranger's since.
bool isOurGroup(const Group& group, const QList<QByteArray>& marks) {
    for (const ProcessEntry& process : processesOfUser())
        if (process.group == group.id && !process.exited &&
            (process.parent == ::getpid() ||
             std::find(group.members.begin(), group.members.end(), process.pid) !=
                 group.members.end() ||
             environmentHolds(process.pid, marks) == EnvironmentHolds::yes))
            return true;
    return false;
}

} // namespace

bool Leftovers::becomeSubreaper() {
#ifdef __linux__
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
#else
    // A Mac offers nothing like it: an orphan goes to launchd. There the group kill ends what
    // stayed in the group, and what left it is found only by the mark in its environment
    // (sysctl's KERN_PROCARGS2); one that drops the mark is not told from a stranger's.
    return false;
#endif
}

std::shared_lock<std::shared_mutex> Leftovers::startingChild() {
    return std::shared_lock(state().starting);
}

std::shared_lock<std::shared_mutex> Leftovers::startingDetached() {
    if (!isSubreaper())
        return {};
    return std::shared_lock(state().starting);
}

void Leftovers::groupOutlivedLeader(pid_t group) {
    Group left{group, {}};
    for (const ProcessEntry& process : processesOfUser())
        if (process.group == group)
            left.members.push_back(process.pid);
    State& s = state();
    std::lock_guard guard(s.lock);
    // Those that have ended since are forgotten, as is an earlier group of the same number.
    s.groups.erase(std::remove_if(s.groups.begin(), s.groups.end(),
                                  [group](const Group& known) {
                                      return known.id == group || ::kill(-known.id, 0) != 0;
                                  }),
                   s.groups.end());
    if (!left.members.empty())
        s.groups.push_back(std::move(left));
}

void Leftovers::childEnded(bool question) {
    State& s = state();
    {
        std::lock_guard guard(s.lock);
        s.questionEnded = s.questionEnded || question;
        if (!s.questionEnded)
            return;
    }
    std::unique_lock alone(s.starting);
    if (PosixChild::liveCount() > 0) {
        sweepAdopted({}, alone, false);
        return;
    }
    {
        std::lock_guard guard(s.lock);
        s.questionEnded = false;
    }
    const QList<QByteArray> asked{childMarkEntry(true)};
    endProcessesHolding(asked);
    sweepAdopted(asked, alone, true);
}

void Leftovers::endAll() {
    State& s = state();
    const QList<QByteArray> marks{childMarkEntry(false), childMarkEntry(true)};
    std::vector<Group> groups;
    {
        std::lock_guard guard(s.lock);
        groups.swap(s.groups);
        s.questionEnded = false;
    }
    std::unique_lock alone(s.starting);
    for (const Group& group : groups)
        if (isOurGroup(group, marks))
            ::kill(-group.id, SIGKILL);
    endProcessesHolding(marks);
    sweepAdopted(marks, alone, false);
}

} // namespace tovr
