#include "services/ZshrcPreflight.h"

#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/TimeLimitedRun.h"

#include <chrono>

namespace tovr {

namespace {

// Long enough for any sensible start-up file, short enough not to stall the step.
constexpr std::chrono::milliseconds kLimit{3000};

} // namespace

QString ZshrcPreflight::envFileProblem(ProcessRunning& shell, const FileSystemOperating& fs) {
    const QString path = fs.homeDirectory() + QStringLiteral("/.env");
    if (!fs.fileExists(path))
        return {};
    // A named pipe or a device would hold every new terminal until something writes to it.
    if (!isRegularFile(fs, path))
        return QStringLiteral("~/.env isn't a regular file, and every new terminal would wait on "
                              "it. Make it a plain file, then run this step again.");
    // Parsed first, so a file that does not parse is never run; then sourced as ~/.zshrc
    // would source it, in a zsh that reads no start-up file of its own. Its errors go to a
    // private file that only tells whether there were any (they may hold a key), so what it
    // starts in the background never holds our pipe open; that is ended afterwards, by its
    // process id (setsid ones too) and with the check's group.
    const TimeLimitedRun run = TimeLimitedRun::run(
        shell, QStringLiteral("/bin/zsh"),
        {QStringLiteral("-f"), QStringLiteral("-c"),
         QStringLiteral("/bin/zsh -f -n -- \"$1\" || exit 2\n"
                        "errors=$(/usr/bin/mktemp) || exit 3\n"
                        "{ set -a; source \"$1\"; } </dev/null >/dev/null 2>\"$errors\"\n"
                        "[[ -s $errors ]] && print -r -- 'errors' >&2; /bin/rm -f -- \"$errors\"\n"
                        "zmodload zsh/parameter 2>/dev/null\n"
                        "for job in ${(v)jobstates}; do\n"
                        "  for p in ${${(s.:.)job}[3,-1]}; do kill -KILL ${p%%=*}; done\n"
                        "done 2>/dev/null\n"
                        "kill -KILL -- -$$ 2>/dev/null\n"),
         QStringLiteral("zsh"), path},
        std::nullopt, kLimit);
    if (run.tookTooLong)
        return QStringLiteral("reading ~/.env took longer than 3 seconds, and every new terminal "
                              "would wait for it. Make it quicker to read, then run this step "
                              "again.");
    if (!run.result)
        return QStringLiteral("zsh couldn't check ~/.env. Run this step again.");
    if (!run.result->stderr_.trimmed().isEmpty())
        return QStringLiteral("zsh reports errors when it reads ~/.env, and every new terminal "
                              "would show them. Write each line of ~/.env as export "
                              "NAME='value', then run this step again.");
    return {};
}

ZshrcPreflight::Completions ZshrcPreflight::secureCompletionFolders(ProcessRunning& shell,
                                                                    FileSystemOperating& fs) {
    // The FPATH that the ~/.zshrc lines give compinit, and compinit's own audit of it.
    const QString audit =
        QStringLiteral("if type brew >/dev/null 2>&1; then\n"
                       "  FPATH=\"$(brew --prefix)/share/zsh/site-functions:$FPATH\"\n"
                       "fi\n"
                       "autoload -Uz compaudit && compaudit 2>/dev/null\n");
    const auto insecure = [&]() -> std::optional<QStringList> {
        const TimeLimitedRun run = TimeLimitedRun::run(
            shell, QStringLiteral("/bin/zsh"), {QStringLiteral("-f"), QStringLiteral("-c"), audit},
            std::nullopt, kLimit);
        if (!run.result)
            return std::nullopt;
        QStringList folders;
        for (const QByteArray& line : run.result->stdout_.split('\n'))
            if (line.startsWith('/'))
                folders << QString::fromUtf8(line);
        return folders;
    };
    Completions completions;
    const auto found = insecure();
    if (!found) {
        completions.checked = false;
        return completions;
    }
    for (const QString& folder : *found) {
        try {
            const auto mode = fs.attributesOfItem(folder).posixPermissions;
            if (!mode || !(*mode & 022))
                continue; // insecure for its owner: not ours to change
            FileAttributes attributes;
            attributes.posixPermissions = *mode & ~022;
            fs.setAttributes(attributes, folder);
            completions.secured << folder;
        } catch (const Error&) {
            // Another user's folder, or gone: compinit's audit below says what remains.
        }
    }
    const auto left = completions.secured.isEmpty() ? found : insecure();
    if (!left)
        completions.checked = false;
    else
        completions.remaining = *left;
    return completions;
}

} // namespace tovr
