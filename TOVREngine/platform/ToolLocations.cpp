/*
 * Answers where Codex, Claude Code, zsh and Git keep their files from one ToolLocations read,
 * falling back to the usual places in the home folder, and turns an unanswered or partial read
 * into sentences for the user. ToolLocationsSource runs the read once on a WorkerTask and shares
 * the value through a State guarded by one mutex: start() launches the read, get() waits on the
 * condition variable until publish() sets the value, ifRead() only looks, and cancel() either
 * cancels the running task or publishes an unanswered value itself. The first published value is
 * kept and later ones are dropped.
 */
#include "platform/ToolLocations.h"

#include "platform/WorkerTask.h"

#include <QDir>
#include <QFileInfo>

namespace tovr {

namespace {

QString orDefault(const std::optional<QString>& value, const QString& fallback) {
    return value ? *value : fallback;
}

} // namespace

const QStringList& ToolLocations::names() {
    // These are the only names fromEnvironment copies; any other variable in the environment is
    // ignored here.
    static const QStringList all{QStringLiteral("CODEX_HOME"), QStringLiteral("CLAUDE_CONFIG_DIR"),
                                 QStringLiteral("ZDOTDIR"), QStringLiteral("GIT_CONFIG_GLOBAL"),
                                 QStringLiteral("XDG_CONFIG_HOME")};
    return all;
}

std::optional<QString> ToolLocations::variable(const QString& name) const {
    const auto it = variables.constFind(name);
    // A relative folder depends on where each command runs: there is no one place to use.
    if (it == variables.cend() || !it->startsWith(u'/'))
        return std::nullopt;
    // cleanPath folds doubled slashes and drops a trailing one: "/Users/a//codex/" becomes
    // "/Users/a/codex".
    return QDir::cleanPath(*it);
}

QString ToolLocations::codexHome(const QString& home) const {
    // With CODEX_HOME unset, relative or empty and home "/Users/a", this gives "/Users/a/.codex".
    return orDefault(variable(QStringLiteral("CODEX_HOME")), home + QStringLiteral("/.codex"));
}

QString ToolLocations::claudeConfigDir(const QString& home) const {
    return orDefault(variable(QStringLiteral("CLAUDE_CONFIG_DIR")),
                     home + QStringLiteral("/.claude"));
}

QString ToolLocations::claudeJson(const QString& home) const {
    const auto moved = variable(QStringLiteral("CLAUDE_CONFIG_DIR"));
    // Unlike claudeConfigDir, the fallback is the home folder itself, not ~/.claude:
    // CLAUDE_CONFIG_DIR="/x" gives "/x/.claude.json", and unset gives "/Users/a/.claude.json".
    return (moved ? *moved : home) + QStringLiteral("/.claude.json");
}

std::optional<QString> ToolLocations::startupFile(const QString& home, const QString& name) const {
    // A path the shell traced wins even on an unanswered read; an empty traced path means it could
    // not be told, so it is absent, not guessed.
    if (const auto traced = startupFiles.constFind(name); traced != startupFiles.cend())
        return traced->isEmpty() ? std::nullopt : std::optional(*traced);
    // Without a trace, an unanswered read leaves ZDOTDIR unknown, so no path is built.
    if (unanswered)
        return std::nullopt;
    // A relative or empty ZDOTDIR counts as unset here, so the home folder is used: home
    // "/Users/a" and name ".zshrc" give "/Users/a/.zshrc".
    return orDefault(variable(QStringLiteral("ZDOTDIR")), home) + u'/' + name;
}

QString ToolLocations::silenceWords() const {
    switch (silence) {
    case Silence::endedEarly:
        return QStringLiteral("ended before it answered");
    case Silence::didNotStart:
        return QStringLiteral("couldn't be started");
    case Silence::refusedFile:
        return QStringLiteral("wasn't started");
    case Silence::tookTooLong:
        break;
    }
    // Reached for tookTooLong, which breaks out of the switch, and for any value outside the enum.
    return QStringLiteral("didn't answer in time");
}

// Does not check `unanswered` itself; shortfall only calls it for an unanswered read.
QString ToolLocations::silenceAdvice() const {
    const QString name = loginShellName();
    if (silence == Silence::refusedFile)
        return refusal + QStringLiteral(
                             " Replace it with the start-up file you meant, then reopen this app.");
    // For bash the file named is ~/.bash_profile; for sh and dash it is ~/.profile.
    if (silence == Silence::endedEarly && (name == u"bash" || name == u"sh" || name == u"dash"))
        return QStringLiteral("If %1 starts another program or shell (such as exec zsh), skip "
                              "that while TOVR_RESOLVING_ENVIRONMENT is set, then reopen this app.")
            .arg(name == u"bash" ? QStringLiteral("~/.bash_profile")
                                 : QStringLiteral("~/.profile"));
    if (silence == Silence::endedEarly)
        return QStringLiteral("If a start-up file starts another program (such as exec tmux), "
                              "skip that while TOVR_RESOLVING_ENVIRONMENT is set, then reopen "
                              "this app.");
    // tookTooLong and didNotStart both end here with only the advice to ask again.
    return QStringLiteral("Reopen this app to ask your shell again.");
}

QString ToolLocations::partialAdvice() {
    return QStringLiteral("To let this app read it, put [[ -n $TOVR_RESOLVING_ENVIRONMENT ]] || in "
                          "front of that line in ~/.zshrc (for example: [[ -n "
                          "$TOVR_RESOLVING_ENVIRONMENT ]] || exec tmux), then reopen this app.");
}

namespace {

// Why the read fell short and what it leaves unknown, in a sentence that starts `your`
// ("Your", "Nothing was changed: your"); empty when the shell answered whole.
QString shortfall(const ToolLocations& read, const QString& your, const QString& unknown) {
    // A partial read is reported only when the shell did answer; an unanswered read reports its
    // silence even if `partial` is also set.
    if (read.partial && !read.unanswered)
        return your +
               QStringLiteral(" ~/.zshrc starts another program (such as exec tmux), so "
                              "only ~/.zprofile could be read and ") +
               unknown + QStringLiteral(". ") + ToolLocations::partialAdvice();
    // The empty string is how callers learn that nothing is missing.
    if (!read.unanswered)
        return {};
    // For example, unanswered with tookTooLong through unreadShell gives "Your login shell didn't
    // answer in time, so what a new terminal sets is unknown here. Reopen this app to ask your
    // shell again."
    return your + QStringLiteral(" login shell ") + read.silenceWords() + QStringLiteral(", so ") +
           unknown + QStringLiteral(". ") + read.silenceAdvice();
}

} // namespace

QString ToolLocations::untoldFolders() const {
    return shortfall(
        *this, QStringLiteral("Nothing was changed: your"),
        QStringLiteral("where Claude Code and Codex keep their files couldn't be told"));
}

QString ToolLocations::unreadShell() const {
    return shortfall(*this, QStringLiteral("Your"),
                     QStringLiteral("what a new terminal sets is unknown here"));
}

QString ToolLocations::loginShellName() const {
    // Only the last path part counts: "/bin/bash" gives "bash", and an empty path gives "zsh".
    return loginShell.isEmpty() ? QStringLiteral("zsh") : QFileInfo(loginShell).fileName();
}

// The result keeps unanswered false and startupFiles empty, so startupFile falls back to ZDOTDIR
// or the home folder.
ToolLocations ToolLocations::fromEnvironment(const SystemEnvironment& environment) {
    ToolLocations locations;
    for (const QString& name : names())
        if (const auto value = environment.variable(name))
            locations.variables.insert(name, *value);
    return locations;
}

// Shared by every copy's Owner and by the running task's body; `value` is set at most once,
// `started` stops a second launch, and `task` is weak so the state does not keep the task alive.
struct ToolLocationsSource::State {
    Read read;
    std::mutex lock;
    std::condition_variable ready;
    bool started = false;
    std::optional<ToolLocations> value;
    std::weak_ptr<WorkerTask> task;

    void publish(ToolLocations locations) {
        {
            std::lock_guard guard(lock);
            // First value wins: a cancel's unanswered value cannot replace a read that already
            // published, nor the reverse.
            if (!value)
                value = std::move(locations);
        }
        // Notified after the lock is released, so woken get() callers can take the lock at once.
        ready.notify_all();
    }
    void cancel();
};

void ToolLocationsSource::State::cancel() {
    std::shared_ptr<WorkerTask> running;
    {
        std::lock_guard guard(lock);
        // Set first so a start() after this cancel returns without launching.
        started = true; // a read canceled before its start never starts
        running = task.lock();
    }
    if (running) {
        // Also reached when the task has already published; its value then stays.
        running->cancel(); // the task publishes its unanswered value itself
        return;
    }
    // No task is alive (never started, or already gone), so waiters in get() are woken with an
    // unanswered value here; if a value exists it is dropped by publish.
    ToolLocations none;
    none.unanswered = true;
    publish(std::move(none));
}

// What every copy shares; a read still under way is canceled when the last copy goes.
struct ToolLocationsSource::Owner {
    std::shared_ptr<State> state = std::make_shared<State>();
    Owner() = default;
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    ~Owner() { state->cancel(); }
};

ToolLocationsSource::ToolLocationsSource(Read read) : owner_(std::make_shared<Owner>()) {
    owner_->state->read = std::move(read);
}

void ToolLocationsSource::start() const {
    const std::shared_ptr<State>& state = owner_->state;
    std::shared_ptr<WorkerTask> task;
    {
        std::lock_guard guard(state->lock);
        // exchange makes only the first caller launch; the task is stored under the same lock so a
        // concurrent cancel() finds it.
        if (std::exchange(state->started, true))
            return;
        task = WorkerTask::make();
        state->task = task;
    }
    // The task holds the state, not the source, so the source may go first.
    WorkerTask::launch(task, [state](WorkerTask& self) {
        // Cancellation is checked before and after the read: a read canceled before it begins is
        // skipped, and one canceled while running is replaced by an empty value, so nothing
        // half-read is published.
        ToolLocations locations = self.isCanceled() ? ToolLocations{} : state->read(self);
        if (self.isCanceled())
            locations = ToolLocations{};
        // The read's own unanswered flag is kept; cancelling also sets it. A read canceled midway
        // publishes an empty ToolLocations with unanswered true and silence tookTooLong.
        locations.unanswered = locations.unanswered || self.isCanceled();
        state->publish(std::move(locations));
    });
}

ToolLocations ToolLocationsSource::get() const {
    start();
    State& state = *owner_->state;
    std::unique_lock guard(state.lock);
    // Never waits forever once cancel() is called: either the task or cancel() itself publishes a
    // value.
    state.ready.wait(guard, [&state] { return state.value.has_value(); });
    return *state.value;
}

std::optional<ToolLocations> ToolLocationsSource::ifRead() const {
    std::lock_guard guard(owner_->state->lock);
    // Returns a copy taken under the lock, so the caller never shares the stored value with
    // another thread.
    return owner_->state->value;
}

void ToolLocationsSource::cancel() const {
    owner_->state->cancel();
}

ToolLocationsSource ToolLocationsSource::fixed(ToolLocations locations) {
    // The empty Read is never called, because `started` is set before anything can call start().
    ToolLocationsSource source{Read{}};
    source.owner_->state->started = true; // nothing to wait for: known at once
    source.owner_->state->publish(std::move(locations));
    return source;
}

} // namespace tovr
