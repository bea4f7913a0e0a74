#pragma once

#include "platform/FileSystemOperating.h"
#include "platform/ProcessRunning.h"

#include <QStringList>

namespace tovr {

// Checks, in a bare zsh, what the ~/.zshrc lines that start completions and load ~/.env would
// meet in every new terminal, before they are written: an ~/.env that zsh cannot source
// cleanly would print errors each time (and what it prints may hold a key, so it is never
// kept), and completion folders that others can write to would make compinit ask each time.
struct ZshrcPreflight {
    // Why ~/.env must not be loaded and what to do, to follow "Left ~/.zshrc as it is: ";
    // empty when it sources cleanly or is not there.
    static QString envFileProblem(ProcessRunning& shell, const FileSystemOperating& fs);

    struct Completions {
        QStringList secured;   // folders whose group and others' write permission was removed
        QStringList remaining; // folders compinit would still ask about
        bool checked = true;   // false: zsh could not tell
    };
    // The folders compinit would find insecure once Homebrew's completions are on FPATH, with
    // others' write permission removed where this user may, as Homebrew advises.
    static Completions secureCompletionFolders(ProcessRunning& shell, FileSystemOperating& fs);
};

} // namespace tovr
