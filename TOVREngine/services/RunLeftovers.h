#pragma once

#include <QStringList>

namespace tovr {

class FileSystemOperating;
struct ToolLocations;

// What a run of ours left behind when it was killed between making a temporary and removing
// it: the drafts of atomic writes beside the files we write (home, $ZDOTDIR, the git, Codex
// and Claude folders, our own support folder), and in the temporary folder the privileged
// helper's folder and an unfinished download. Each carries its run's owner tag in its name;
// only those whose run has ended go, never one of a run still alive (this one's included),
// and never a link or anything of another shape than ours.
namespace RunLeftovers {

// Removes them; returns what was removed. Blocking (it lists folders): off the GUI thread.
QStringList remove(FileSystemOperating& fs, const ToolLocations& locations);

} // namespace RunLeftovers

} // namespace tovr
