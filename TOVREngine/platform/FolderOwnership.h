#pragma once

#include <QString>

#include <optional>

namespace tovr {

// The first folder, from the root down, that another user could change on the way to the
// file `path` names, links followed as a write would follow them; absent when there is none.
// A folder is another user's to change when it is neither this user's nor the superuser's,
// or when group or others may write it. The sticky bit is trusted only for a folder the way
// passes through: in the folder that holds the file, a link, or the first part still to be
// created, anyone who may write could have put something there. POSIX only.
std::optional<QString> firstFolderOthersCanChange(const QString& path);

// Takes write permission for group and others from the folder `path` leads to and keeps every
// other bit (setgid, sticky, the reads). Links are followed to find the folder, never to change
// it: the folder itself is opened without following a link, checked to be the one `path` names
// and this user's own, and changed through that open folder. Returns the folder, links resolved;
// throws a SystemError when it is not a folder, not this user's, or cannot be changed.
QString removeWriteForOthers(const QString& path);

} // namespace tovr
