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

} // namespace tovr
