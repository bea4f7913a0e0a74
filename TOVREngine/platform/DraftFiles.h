#pragma once

#include <QString>

namespace tovr {

// The files an atomic write stages beside the file it replaces, before one rename puts them
// in place. POSIX only.

// A new draft file's name for the file `name`: hidden, with this process's id and 13
// random base-36 digits, so that no one else's file has it.
QString draftFileName(const QString& name);

// No process of id `pid` runs any more: the drafts it left are no one's.
bool processHasEnded(qint64 pid);

// Removes the drafts written for `name` in `dir` by a process that has ended (killed between
// its writing and its rename): each may be a whole copy of a private file. What a running
// process drafted, this one's included, is left to it.
void removeStaleDrafts(const QString& dir, const QString& name);

} // namespace tovr
