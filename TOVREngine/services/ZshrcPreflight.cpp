#include "services/ZshrcPreflight.h"

#include "platform/Error.h"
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
    // Parsed first, so a file that does not parse is never run; then sourced as ~/.zshrc
    // would source it, in a zsh that reads no start-up file of its own.
    const TimeLimitedRun run = TimeLimitedRun::run(
        shell, QStringLiteral("/bin/zsh"),
        {QStringLiteral("-f"), QStringLiteral("-c"),
         QStringLiteral("/bin/zsh -f -n -- \"$1\" && { set -a; source \"$1\"; }"),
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
