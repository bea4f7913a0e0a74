#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>
#include <spawn.h>
#include <string>
#include <vector>

namespace tovr {

// What a posix_spawn call takes, built and released in one place: the pipes, the child's
// standard streams, folder and signals, and its arguments as C strings.

// A pipe whose ends are closed on exec; throws SystemError.
void makePipe(int fds[2]);

// Closes `fd` unless it is -1, and sets it to -1.
void closeFd(int& fd);

// The read end of a pipe that holds `input` and whose write end is closed. The input is in
// the pipe before the child starts: nothing waits on the child to read it, and no write can
// meet a reader that has gone.
int pipeHolding(const QByteArray& input);

// Standard output's pipe, and standard error's unless `err` is null; none is left open when
// one fails.
void makeOutputPipes(int out[2], int err[2]);

// RAII for the spawn's attribute objects, and what they say about the child.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    QByteArray folder; // where the child starts; kept for as long as the actions
    SpawnSetup();
    ~SpawnSetup();
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Standard input from `in` (/dev/null when -1), output and error to the given ends.
    void connect(int in, int out, int err);

    // Children start in the home folder, as a terminal's do, never in ours: an empty entry
    // in PATH would otherwise run a program of that name from wherever we were started.
    void startInHome();

    // A process group of its own, no blocked signals, every handler back to its default.
    void setGroupAndSignals();
};

// Strings as the null-terminated array of C strings posix_spawn takes.
class CStrings {
public:
    CStrings() = default;
    explicit CStrings(const std::string& first) { add(first); }
    CStrings(const CStrings&) = delete;
    CStrings(CStrings&&) = default; // data() points anew after a move
    CStrings& operator=(const CStrings&) = delete;
    void add(std::string s) { store_.push_back(std::move(s)); }
    // Valid until the next add().
    char** data() {
        pointers_.clear();
        for (auto& s : store_)
            pointers_.push_back(s.data());
        pointers_.push_back(nullptr);
        return pointers_.data();
    }

private:
    std::vector<std::string> store_;
    std::vector<char*> pointers_;
};

// A child's environment: `given`, or ours when there is none, with `mark` ("name=value") in
// place of any entry of that name (this application may have been started by a child of
// another copy's), so that what the child leaves is known for ours once it left the group.
CStrings markedEnvironment(const std::optional<QMap<QString, QString>>& given,
                           const QByteArray& mark);

} // namespace tovr
