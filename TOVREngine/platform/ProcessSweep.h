#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

namespace tovr {

// Ends (SIGKILL) every process of this user whose environment, as it was started, holds
// `name`=`value`: what a child of ours left running after leaving its process group and
// its shell's jobs (`setsid` in a subshell) still carries what we gave that child, and its
// own children inherit it. Give `value` fresh to each run. Never throws.
void endProcessesCarrying(const QString& name, const QString& value);

// Ends (SIGKILL) every process of this user whose environment holds one of `entries`
// ("name=value"). Never throws.
void endProcessesHolding(const QList<QByteArray>& entries);

// Every child we start carries this variable, and so does what it starts in turn: once a
// daemon has left the group we made, the mark still tells it is ours. Its value is new to each
// run of the application, so one copy never takes another's for its own; a shell asked one
// question (`asked`) marks its own with a value of their own, so that what it leaves can be
// ended without what an install the user watches left.
inline constexpr char kChildMarkName[] = "TOVR_STARTED_BY";
// "name=value", as it stands in an environment.
QByteArray childMarkEntry(bool asked);

// One process of this user, as the process table has it.
struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    bool exited = false; // a zombie: its parent has yet to reap it
};
QList<ProcessEntry> processesOfUser();

// Whether `pid`'s environment, as it was started, holds one of `entries`. A process that hides
// it (one that made itself undumpable, as ssh-agent does) is `unreadable`; one gone is `no`.
enum class EnvironmentHolds { yes, no, unreadable };
EnvironmentHolds environmentHolds(pid_t pid, const QList<QByteArray>& entries);

} // namespace tovr
