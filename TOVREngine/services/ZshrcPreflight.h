#pragma once

#include "platform/FileSystemOperating.h"
#include "platform/ProcessRunning.h"

#include <QStringList>

namespace tovr {

// Checks what the ~/.zshrc lines that start completions and load ~/.env would meet in every
// new terminal: an ~/.env that zsh cannot source cleanly would print errors each time (and
// what it prints may hold a key, so it is never kept; a bare zsh reads it), and completion
// folders that others can write to would make compinit ask each time (zsh started as a
// terminal starts it, the user's start-up files read).
struct ZshrcPreflight {
    // Why ~/.env must not be loaded and what to do, to follow "Left ~/.zshrc as it is: ";
    // empty when it sources cleanly or is not there.
    static QString envFileProblem(ProcessRunning& shell, const FileSystemOperating& fs);

    struct Completions {
        QStringList secured;   // folders whose group and others' write permission was removed
        QStringList remaining; // folders and files compinit would still ask about
        bool checked = true;   // false: zsh could not tell
        // Why zsh was not started: a start-up file it reads is not one (a named pipe); empty
        // when it was.
        QString refusal;
        // The user's start-up files start the completion system themselves (oh-my-zsh does).
        bool compinitRuns = false;
    };
    // The folders compinit would find insecure in a new terminal: the fpath an interactive login
    // zsh has once the user's start-up files ran, with Homebrew's completions before it where
    // the ~/.zshrc block would start compinit itself. Others' write permission is removed where
    // this user may, as Homebrew advises. `startupFiles`: where the login shell read its
    // start-up files, checked with those of its environment before zsh starts.
    static Completions secureCompletionFolders(ProcessRunning& shell, FileSystemOperating& fs,
                                               const QStringList& startupFiles = {});

    // The audit's script and its arguments after it: zsh runs it as `zsh -il -c script zsh
    // nonce`, and its answer stands between two copies of the nonce, NUL-separated records
    // ("compinit=1", "status=1", "dir=…", "file=…"), so that nothing a start-up file prints
    // and no name, whatever it holds, is taken for another.
    static const QString& completionAuditScript();
    // The ~/.env check's script: `zsh -f -c script zsh path`.
    static const QString& envCheckScript();
};

} // namespace tovr
