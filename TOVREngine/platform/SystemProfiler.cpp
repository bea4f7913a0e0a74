/*
 * Builds a SystemProfile by running every detector at once. Each detector goes through a
 * ProbeRunner that bounds its programs by probeLimit, and the programs that did not answer are
 * recorded in the profile. profileAlongside puts the profile's login-shell questions and a
 * caller's questions into one LoginShellBatch, so both are answered by a single shell. Detectors
 * test fixed paths through `fs`, look up commands with /usr/bin/which, look for app bundles, and
 * find the processor with uname and sysctl. The file also has free helpers for running natively
 * under Rosetta.
 */
#include "platform/SystemProfiler.h"

#include "platform/ClaudeLocalInstall.h"
#include "platform/Concurrently.h"
#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/LoginShellBatch.h"
#include "platform/Probes.h"
#include "platform/XcodeCLTProbe.h"

#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <utility>

#ifdef __APPLE__
#include <sys/sysctl.h>
#include <sys/types.h>
#endif

namespace tovr {

namespace {

QString joined(const QString& folder, const QString& name) {
    // A folder's trailing slash is not doubled: both "/Users/a/" and "/Users/a" give
    // "/Users/a/.jenv".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// One thing the profiler looks for (an app bundle, a command) and the field of `Found` its
// presence sets. Two signs may set one field.
template <class Found> struct Sign {
    QStringView name;
    // This is a pointer to a bool member of `Found`, and it is set to true when `name` is present.
    bool Found::*field;
};

// The fields of the signs `present` finds, all looked for at once.
template <class Found, class Present>
QList<bool Found::*> presentFields(const QList<Sign<Found>>& signs, Present present) {
    // The loop below pairs seen[i] with signs[i], so it relies on concurrentlyMap returning its
    // results in the order of `signs`.
    const QList<bool> seen = concurrentlyMap(
        signs, [&](const Sign<Found>& sign) { return present(sign.name.toString()); });
    QList<bool Found::*> fields;
    for (qsizetype i = 0; i < signs.size(); ++i)
        if (seen[i])
            fields << signs[i].field;
    return fields;
}

} // namespace

QStringList SystemProfiler::loginShellQuestions() {
    return {Probes::javaHomeCommand()};
}

SystemProfile
SystemProfiler::profileAlongside(const QStringList& questions,
                                 const std::function<void(const ShellRunner&)>& alongside) const {
    // The profile works on a copy, so this profiler's own process runner is left unchanged. The
    // batch holds the profile's questions first, then the caller's.
    SystemProfiler batched = *this;
    batched.shell.process = LoginShellBatch::over(shell.process, loginShellQuestions() + questions);
    if (!alongside)
        return batched.profile();
    // Both sides share the one batched shell runner. The `true` from the alongside side only gives
    // concurrently() a value, and it is discarded.
    auto profiled = concurrently([&] { return batched.profile(); },
                                 [&] {
                                     alongside(batched.shell);
                                     return true;
                                 });
    return std::move(std::get<0>(profiled));
}

SystemProfile SystemProfiler::profile() const {
    // Every probe runs through this shared runner, and its unanswered() list is read only after
    // all of them have finished. Afterwards, the login shell's own path can override the $SHELL
    // guess. For example, SHELL=/bin/bash with a login shell of /bin/zsh ends up as zsh.
    const auto bounded = std::make_shared<ProbeRunner>(shell.process, probeLimit);
    SystemProfiler within = *this;
    within.shell.process = bounded;
    SystemProfile profile = within.profileEach();
    profile.unanswered = bounded->unanswered();
    // A login shell whose profile hands every new terminal to zsh (`exec zsh`) is zsh to the
    // user: the login-shell read alone decides which shells those are.
    if (QFileInfo(shell.toolLocations().loginShell).fileName() == u"zsh")
        profile.shell = Shell::zsh();
    return profile;
}

SystemProfile SystemProfiler::profileEach() const {
    // The order of the lambdas fixes which structured binding each result lands in, so the two
    // must be changed together.
    auto [architecture, shellKind, homebrew, sdkman, mise, jenv, asdf, clt, java, ai, terminals] =
        concurrently([this] { return detectArchitecture(); }, [this] { return detectShell(); },
                     [this] { return detectHomebrew(); }, [this] { return detectSDKMAN(); },
                     [this] { return detectMise(); }, [this] { return detectJEnv(); },
                     [this] { return detectAsdf(); },
                     [this] { return XcodeCLTProbe{shell}.commandLineToolsPath(); },
                     [this] {
                         return Probes{shell, fs}.collect();
                     },
                     [this] { return detectAITooling(); }, [this] { return detectTerminals(); });
    SystemProfile p;
    p.architecture = architecture;
    // The OS version is read from the environment object outside the concurrent set.
    p.macosVersion = environment->operatingSystemVersion();
    p.shell = shellKind;
    p.homebrewPrefix = homebrew;
    p.sdkmanRoot = sdkman;
    p.miseExecutable = mise;
    p.jenvRoot = jenv;
    p.asdfRoot = asdf;
    p.xcodeCommandLineToolsPath = clt;
    p.javaState = java;
    p.aiTooling = ai;
    p.terminals = terminals;
    return p;
}

Architecture SystemProfiler::detectArchitecture() const {
    return machineArchitecture(*shell.process);
}

// `printed` gives nullopt when the program timed out or was canceled, and an empty string for any
// other failure. "arm64" means Apple silicon. Anything else except "x86_64", nullopt included,
// means unknown. After x86_64, sysctl decides: no answer gives unknown, "1" gives Apple silicon,
// and any other text gives Intel, including the empty string from a failed run.
Architecture machineArchitecture(ProcessRunning& process) {
    // Absent when the program did not answer in time (or was stopped): then it tells nothing,
    // not even that the name is unknown to it.
    const auto printed = [&process](const QString& program,
                                    const QStringList& arguments) -> std::optional<QString> {
        try {
            return process.run(program, arguments).stdout_.trimmed();
        } catch (const SystemError& error) {
            if (error.code() == ETIMEDOUT || error.code() == ECANCELED)
                return std::nullopt;
            return QString();
        } catch (const Error&) {
            return QString();
        }
    };
    const auto machine = printed(QStringLiteral("/usr/bin/uname"), {QStringLiteral("-m")});
    if (machine == u"arm64")
        return Architecture::appleSilicon;
    if (machine != u"x86_64")
        return Architecture::unknown;
    // An Intel build under Rosetta is told x86_64; the Mac itself has Apple silicon, and
    // Homebrew and a JDK must be the ones for it. Which one it is stays unknown while sysctl
    // keeps silent: taken for Intel, a stage would be skipped that Apple silicon needs.
    const auto translated =
        printed(QStringLiteral("/usr/sbin/sysctl"),
                {QStringLiteral("-n"), QStringLiteral("sysctl.proc_translated")});
    if (!translated)
        return Architecture::unknown;
    return translated == u"1" ? Architecture::appleSilicon : Architecture::intel;
}

// This asks the kernel about this process. If the sysctl call fails, for example because the name
// does not exist, the result is false.
bool runsTranslated() {
#ifdef __APPLE__
    int translated = 0;
    size_t size = sizeof translated;
    return ::sysctlbyname("sysctl.proc_translated", &translated, &size, nullptr, 0) == 0 &&
           translated == 1;
#else
    return false;
#endif
}

// For example, translated=true with "brew" and {"install","x"} gives "/usr/bin/arch" with
// {"-arm64","brew","install","x"}.
std::pair<QString, QStringList> nativeCommand(bool translated, const QString& program,
                                              const QStringList& arguments) {
    if (!translated)
        return {program, arguments};
    return {QStringLiteral("/usr/bin/arch"),
            QStringList{QStringLiteral("-arm64"), program} + arguments};
}

Shell SystemProfiler::detectShell() const {
    // Only the base name of $SHELL counts. For example, "/usr/local/bin/fish" gives fish, and an
    // unset or empty SHELL gives other("unknown").
    const QString value = environment->variable(QStringLiteral("SHELL")).value_or(QString());
    const QString name = QFileInfo(value).fileName();
    if (name == u"zsh")
        return Shell::zsh();
    if (name == u"bash")
        return Shell::bash();
    if (name == u"fish")
        return Shell::fish();
    return Shell::other(name.isEmpty() ? QStringLiteral("unknown") : name);
}

std::optional<QString> SystemProfiler::detectHomebrew() const {
    // The first executable found wins, so /opt/homebrew is reported when both exist.
    for (const char* path : {"/opt/homebrew/bin/brew", "/usr/local/bin/brew"})
        if (fs->isExecutableFile(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    return std::nullopt;
}

std::optional<QString> SystemProfiler::detectSDKMAN() const {
    bool isDirectory = false;
    const QString home = fs->homeDirectory();
    // The init script must exist as a file, not a folder. What is returned is the .sdkman folder,
    // not the script.
    if (fs->fileExists(joined(home, ".sdkman/bin/sdkman-init.sh"), &isDirectory) && !isDirectory)
        return joined(home, ".sdkman");
    return std::nullopt;
}

std::optional<QString> SystemProfiler::detectMise() const {
    const QString home = fs->homeDirectory();
    for (const QString& path :
         {QStringLiteral("/opt/homebrew/bin/mise"), QStringLiteral("/usr/local/bin/mise"),
          joined(home, ".local/bin/mise")})
        if (fs->isExecutableFile(path))
            return path;
    // The fixed locations come first. A path from `which` is kept only if it is also an executable
    // file.
    const auto path = successfulOutput(*shell.process, QStringLiteral("/usr/bin/which"), {"mise"});
    if (path && fs->isExecutableFile(*path))
        return path;
    return std::nullopt;
}

std::optional<QString> SystemProfiler::homeFolder(const QString& name) const {
    const QString path = joined(fs->homeDirectory(), name);
    // Only a folder counts. A plain file of that name gives nullopt.
    return isFolder(*fs, path) ? std::optional(path) : std::nullopt;
}

std::optional<QString> SystemProfiler::detectJEnv() const {
    return homeFolder(QStringLiteral(".jenv"));
}

std::optional<QString> SystemProfiler::detectAsdf() const {
    return homeFolder(QStringLiteral(".asdf"));
}

bool SystemProfiler::isAppInstalled(const QString& bundleName) const {
    // /Applications is tried before ~/Applications, and a folder in either one is enough.
    for (const QString& path : {QStringLiteral("/Applications/") + bundleName,
                                joined(fs->homeDirectory(), "Applications/" + bundleName)})
        if (isFolder(*fs, path))
            return true;
    return false;
}

bool SystemProfiler::whichExecutable(const QString& command) const {
    // When `which` finds nothing, the two Homebrew bin folders are tried directly.
    if (successfulOutput(*shell.process, QStringLiteral("/usr/bin/which"), {command}))
        return true;
    return fs->isExecutableFile("/opt/homebrew/bin/" + command) ||
           fs->isExecutableFile("/usr/local/bin/" + command);
}

AITooling SystemProfiler::detectAITooling() const {
    const QList<Sign<AITooling>> apps{
        {u"Claude.app", &AITooling::claudeCodeDesktop},
        {u"Cursor.app", &AITooling::cursor},
        {u"ChatGPT.app", &AITooling::chatgptDesktop},
        {u"Visual Studio Code.app", &AITooling::vsCode},
        {u"Windsurf.app", &AITooling::windsurf},
        {u"Kiro.app", &AITooling::kiro},
        {u"Antigravity.app", &AITooling::antigravity},
        {u"Zed.app", &AITooling::zed},
        {u"Replit.app", &AITooling::replit},
        {u"Warp.app", &AITooling::warpApp},
        {u"IntelliJ IDEA.app", &AITooling::intellij},
        {u"IntelliJ IDEA CE.app", &AITooling::intellij},
    };
    const QList<Sign<AITooling>> commands{
        {u"claude", &AITooling::claudeCodeCLI},
        {u"codex", &AITooling::codexCLI},
        {u"aider", &AITooling::aider},
    };
    // The app list and the command list run at the same time, and presentFields also checks each
    // list's entries at once.
    auto [installed, onPath] = concurrently(
        [&] { return presentFields(apps, [this](const QString& a) { return isAppInstalled(a); }); },
        [&] {
            return presentFields(commands, [this](const QString& c) {
                return whichExecutable(c) ||
                       (c == u"claude" && localClaudeFound(*fs, shell.toolLocations()));
            });
        });
    AITooling t;
    // A field named twice is simply set twice, so overlaps between the two lists do no harm.
    for (const auto field : installed + onPath)
        t.*field = true;
    return t;
}

Terminals SystemProfiler::detectTerminals() const {
    const QList<Sign<Terminals>> apps{
        {u"iTerm.app", &Terminals::iterm},         {u"Ghostty.app", &Terminals::ghostty},
        {u"Warp.app", &Terminals::warp},           {u"Hyper.app", &Terminals::hyper},
        {u"Alacritty.app", &Terminals::alacritty}, {u"kitty.app", &Terminals::kitty},
        {u"WezTerm.app", &Terminals::wezterm},
    };
    Terminals t;
    for (const auto field :
         presentFields(apps, [this](const QString& a) { return isAppInstalled(a); }))
        t.*field = true;
    return t;
}

} // namespace tovr
