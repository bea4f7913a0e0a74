#pragma once

#include <QString>

namespace tovr {

// The user's home folder, without a trailing slash: HOME when it is a full path, else the
// account's own from the user database (an application may be started with HOME unset, empty
// or relative, and a login shell uses the account's then too). "/" when neither is known.
QString homeFolder();

} // namespace tovr
