#pragma once

#include <QString>

#include <optional>

namespace tovr {

// The files an atomic write stages beside the file it replaces, before one rename puts them
// in place. POSIX only.

// A new draft file's name for the file `name`: hidden, with this process (ownerTag()) and 13
// random base-36 digits, so that no one else's file has it.
QString draftFileName(const QString& name);

// No process of id `pid` runs any more: the drafts it left are no one's.
bool processHasEnded(qint64 pid);

// This process as the owner of what it leaves while it works: its id, a dot, and when it
// started, so that a process that gets the same id later is never taken for it.
QString ownerTag();
// The same for the running process `pid`; absent when there is none or it cannot be told.
std::optional<QString> ownerTagOf(qint64 pid);
// The process `tag` names (as ownerTag() writes it, or an id alone) runs no more: no process
// has its id, or the one that has it started at another time. False when it cannot be told.
bool ownerHasEnded(QStringView tag);

// The owner tag (as ownerTag() writes it) in the name of a draft of any file, with or without
// the ".lock" a tool adds to it; absent when `fileName` is not a draft's name.
std::optional<QStringView> draftOwner(QStringView fileName);

// Removes the drafts written for `name` in `dir` by a process that has ended (killed between
// its writing and its rename): each may be a whole copy of a private file. What a running
// process drafted, this one's included, is left to it.
void removeStaleDrafts(const QString& dir, const QString& name);

} // namespace tovr
