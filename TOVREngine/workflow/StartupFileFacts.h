#pragma once

#include "platform/FileSystemOperating.h"
#include "platform/ToolLocations.h"

#include <QMap>
#include <QString>

namespace tovr {

// What the shell fixes will do to each start-up file as it is now: create it, or back it
// up first, and under which name. Read off the GUI thread with the probes, so that a
// caption promises only what the fix will do.
struct StartupFileFacts {
    struct File {
        bool exists = false;
        QString backupSuffix; // ".bak", or ".bak.N" when a ".bak" not ours is there
        bool readable = true; // false: there, but no file the fix can read (a folder)
        bool operator==(const File&) const = default;
    };
    // By the name the captions use ("~/.zprofile", "~/.zshrc", "~/.env").
    QMap<QString, File> files;

    // Blocks: reads the files where the login shell keeps them.
    static StartupFileFacts read(const FileSystemOperating& fs, const ToolLocations& locations);

    // `text` with each promise of a backup made true for the files as they are.
    QString telling(const QString& text) const;

    bool operator==(const StartupFileFacts&) const = default;
};

} // namespace tovr
