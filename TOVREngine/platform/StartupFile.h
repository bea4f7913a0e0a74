#pragma once

#include "platform/FileSystemOperating.h"
#include "platform/ProcessRunning.h"
#include "platform/ToolLocations.h"

#include <optional>

namespace tovr {

// One of zsh's start-up files (".zprofile", ".zshrc") as a writer of it sees it: the file
// zsh really reads, or why that cannot be told.
struct StartupFile {
    std::optional<QString> path; // absent: no one file zsh reads
    QString shown;               // its name as the user reads it ("~/.zprofile")
    // Why nothing is written, where there is no path: one sentence.
    QString untold;

    static StartupFile of(const FileSystemOperating& fs, const ToolLocations& locations,
                          const QString& name);
};

// What the user must do when the login shell does not read zsh's start-up files, one
// sentence to follow a change to them; empty when it is zsh.
QString otherLoginShellNote(const ToolLocations& locations);

// A start-up file that no shell of ours may read, and why, in the words a reader of ours
// refuses it with.
struct RefusedStartupFile {
    QString path;
    QString reason; // "~/.zprofile is a named pipe, not a regular file, so it was left alone."
};

// Why a shell must not read `path`, named as `shown`: where its links lead is a named pipe (its
// open waits for a writer) or a device (it never ends), or a file larger than
// FileSystemOperating::kReadLimit; absent when it is sane, missing, or what the shell cannot
// open and skips (a folder).
std::optional<QString> refusedFile(const QString& path, const QString& shown);
// The first file a zsh started with `environment` reads ($ZDOTDIR's, else the home folder's
// .zshenv, .zprofile, .zshrc and .zlogin), then of `others`, that refusedFile() refuses;
// absent when none is. A stat() a file: nothing is opened. Check before starting the shell.
std::optional<RefusedStartupFile> refusedStartupFile(const ProcessEnvironment& environment,
                                                     const QStringList& others = {});
// The start-up files the login shell traced where it read them (a ZDOTDIR that ~/.zshenv
// sets moves them), for `others` above.
QStringList tracedStartupFiles(const ToolLocations& locations);

} // namespace tovr
