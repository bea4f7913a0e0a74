#include "services/ZshrcPreflight.h"

#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/LoginShellRead.h"
#include "platform/ProcessSweep.h"
#include "platform/ShellQuote.h"
#include "platform/StartupFile.h"
#include "platform/TimeLimitedRun.h"
#include "services/ChildEnvironment.h"

#include <QFile>
#include <QRandomGenerator>

#include <chrono>
#include <optional>

namespace tovr {

namespace {

// Long enough for any sensible start-up file, short enough not to stall the fix.
constexpr std::chrono::milliseconds kLimit{3000};
// A new terminal runs all the user's start-up files (oh-my-zsh and its plugins among them).
constexpr std::chrono::milliseconds kTerminalLimit{10000};
// Carried by every process the ~/.env check starts, and by theirs.
constexpr char kRunMark[] = "TOVR_ENV_CHECK";

} // namespace

QString ZshrcPreflight::envFileProblem(ProcessRunning& shell, const FileSystemOperating& fs) {
    const QString path = fs.homeDirectory() + QStringLiteral("/.env");
    if (!fs.fileExists(path))
        return {};
    // A named pipe or a device would hold every new terminal until something writes to it.
    if (!isRegularFile(fs, path))
        return QStringLiteral("~/.env isn't a regular file, and every new terminal would wait on "
                              "it. Make it a plain file, then run this step again.");
    // A link to a device, or a size no such file has.
    if (const auto refused = refusedFile(path, QStringLiteral("~/.env")))
        return *refused;
    // Parsed first, so a file that does not parse is never run; then sourced as ~/.zshrc
    // would source it, in a zsh that reads no start-up file of its own. Its errors go to a
    // private file that only tells whether there were any (they may hold a key), so what it
    // starts in the background never holds our pipe open; that is ended afterwards, by its
    // process id (setsid ones too) and with the check's group, and what left both (setsid in a
    // subshell) by the mark this run alone gives its children.
    const QString mark = QString::number(QRandomGenerator::system()->generate64(), 36);
    const TimeLimitedRun run = TimeLimitedRun::run(
        shell, QStringLiteral("/bin/zsh"),
        {QStringLiteral("-f"), QStringLiteral("-c"), envCheckScript(), QStringLiteral("zsh"), path},
        childEnvironment(shell, {{QString::fromLatin1(kRunMark), mark}}), kLimit);
    endProcessesCarrying(QString::fromLatin1(kRunMark), mark);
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

const QString& ZshrcPreflight::envCheckScript() {
    static const QString script =
        QStringLiteral("/bin/zsh -f -n -- \"$1\" || exit 2\n"
                       "errors=$(/usr/bin/mktemp) || exit 3\n"
                       "{ set -a; source \"$1\"; } </dev/null >/dev/null 2>\"$errors\"\n"
                       "[[ -s $errors ]] && print -r -- 'errors' >&2; /bin/rm -f -- \"$errors\"\n"
                       "zmodload zsh/parameter 2>/dev/null\n"
                       "for job in ${(v)jobstates}; do\n"
                       "  for p in ${${(s.:.)job}[3,-1]}; do kill -KILL ${p%%=*}; done\n"
                       "done 2>/dev/null\n"
                       "kill -KILL -- -$$ 2>/dev/null\n");
    return script;
}

const QString& ZshrcPreflight::completionAuditScript() {
    // compaudit leaves its findings in the caller's _i_wdirs and _i_wfiles when _i_check is
    // set, as compinit has it; quiet (_i_fail=ask), so its list is read as arrays, never as
    // lines. Aliases are off before the body is parsed and only builtins print.
    static const QString script =
        QStringLiteral("\\builtin emulate -R zsh; \\builtin setopt noaliases; \\builtin eval ") +
        shellQuote(QStringLiteral(R"(tovr_audit() {
  builtin emulate -L zsh
  builtin setopt extendedglob
  builtin local _i_check=yes _i_q= _i_line= _i_file= _i_fail=ask ran=0 st=0 n
  builtin local -a _i_files _i_addfiles _i_wdirs _i_wfiles
  (( ${+_comps} )) && ran=1
  if (( ! ran )) && builtin type brew >/dev/null 2>&1; then
    fpath=("$(brew --prefix </dev/null)/share/zsh/site-functions" $fpath)
  fi
  builtin autoload -Uz compaudit
  compaudit </dev/null >/dev/null 2>&1 || st=$?
  builtin print -rn -- $'\0'"$1"$'\0'"compinit=$ran"$'\0'"status=$st"$'\0'
  for n in "${_i_wdirs[@]}"; do builtin print -rn -- "dir=$n"$'\0'; done
  for n in "${_i_wfiles[@]}"; do builtin print -rn -- "file=$n"$'\0'; done
  builtin print -rn -- "$1"$'\0'
}
tovr_audit "$1")"));
    return script;
}

namespace {

QByteArray makeNonce() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArrayLiteral("tovr") +
           QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

// The fpath a new terminal gives compinit and what compaudit finds in it; absent when zsh did
// not answer in time or could not run the audit.
struct Audit {
    bool compinitRuns = false;
    QStringList insecure; // folders first, then files
};

std::optional<Audit> auditNewTerminal(ProcessRunning& shell) {
    const QByteArray nonce = makeNonce();
    ProcessEnvironment environment = shell.baseEnvironment();
    // Start-up files that hand the terminal to another program (`exec tmux`) can skip that.
    environment.insert(QString::fromLatin1(LoginShellRead::kReadingVariable), QStringLiteral("1"));
    const TimeLimitedRun run = TimeLimitedRun::run(
        shell, QStringLiteral("/bin/zsh"),
        {QStringLiteral("-il"), QStringLiteral("-c"), ZshrcPreflight::completionAuditScript(),
         QStringLiteral("zsh"), QString::fromLatin1(nonce)},
        environment, kTerminalLimit, nullptr, true);
    if (!run.result)
        return std::nullopt;
    const QByteArray& out = run.result->stdout_;
    const QByteArray start = '\0' + nonce + '\0';
    const qsizetype from = out.indexOf(start);
    const qsizetype to = from < 0 ? -1 : out.indexOf(nonce + '\0', from + start.size());
    if (to < 0)
        return std::nullopt;
    Audit audit;
    std::optional<int> status;
    for (const QByteArray& record :
         out.mid(from + start.size(), to - from - start.size()).split('\0')) {
        if (record == "compinit=1")
            audit.compinitRuns = true;
        else if (record.startsWith("status="))
            status = record.mid(7).toInt();
        else if (record.startsWith("dir=") || record.startsWith("file="))
            audit.insecure << QFile::decodeName(record.mid(record.indexOf('=') + 1));
    }
    // compaudit failed without naming anything: it could not run.
    if (!status || (*status != 0 && audit.insecure.isEmpty()))
        return std::nullopt;
    return audit;
}

} // namespace

ZshrcPreflight::Completions
ZshrcPreflight::secureCompletionFolders(ProcessRunning& shell, FileSystemOperating& fs,
                                        const QStringList& startupFiles) {
    Completions completions;
    // The audit's zsh reads every start-up file, and ~/.env through ~/.zshrc.
    if (const auto refused = refusedStartupFile(
            shell.baseEnvironment(), startupFiles + QStringList{fs.homeDirectory() + "/.env"})) {
        completions.checked = false;
        completions.refusal = refused->reason;
        return completions;
    }
    const auto found = auditNewTerminal(shell);
    if (!found) {
        completions.checked = false;
        return completions;
    }
    // The user's start-up files start compinit themselves and so decided how it treats these
    // folders (oh-my-zsh's ZSH_DISABLE_COMPFIX for shared ones): the block adds no compinit,
    // so no folder is changed and none is reported.
    if (found->compinitRuns) {
        completions.compinitRuns = true;
        return completions;
    }
    for (const QString& folder : found->insecure) {
        try {
            if (!folder.startsWith(u'/'))
                continue; // relative to wherever a terminal starts: no one folder to change
            bool isFolder = false;
            if (fs.fileExists(folder, &isFolder) && isFolder)
                completions.secured << fs.removeWriteForOthers(folder);
        } catch (const Error&) {
            // Another user's folder or the system's, or gone: the audit below says what remains.
        }
    }
    completions.secured.removeDuplicates();
    const auto left = completions.secured.isEmpty() ? found : auditNewTerminal(shell);
    if (!left) {
        completions.checked = false;
        return completions;
    }
    completions.remaining = left->insecure;
    completions.remaining.removeDuplicates(); // compaudit names a folder once per fpath entry
    completions.compinitRuns = left->compinitRuns;
    return completions;
}

} // namespace tovr
