// The start-up writers against a real zsh: after each fix a fresh shell, started the way
// a terminal starts one, must see what the fix promises.

#include "LiveHome.h"
#include "model/ProductConfig.h"
#include "platform/JoiningThread.h"
#include "platform/Leftovers.h"
#include "platform/LoginEnvironmentRunner.h"
#include "platform/LoginShellRead.h"
#include "platform/StopFlag.h"
#include "platform/SystemProfiler.h"
#include "platform/ToolLocations.h"
#include "platform/WorkerThreads.h"
#include "products/claude/ClaudeSetupProber.h"
#include "services/AfterInstallWrites.h"
#include "services/AgentEnvDoc.h"
#include "services/MCPConfigWriter.h"
#include "services/PathRepairer.h"
#include "services/ShellConfigurator.h"
#include "services/SkillFolderInstaller.h"
#include "services/StreamedLoginShell.h"
#include "services/ZshrcPreflight.h"
#include "support/FakeExecutables.h"
#include "support/FakeSystemEnvironment.h"
#include "support/ScopedProductConfig.h"

#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace tovr;
using namespace tovr::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// What a fresh shell reports about itself, one "NAME=value" line each.
const QString kReport = uR"(print -r -- "PATH=$PATH"
print -r -- "JAVA_HOME=${(t)JAVA_HOME}"
print -r -- "AUTO=${CLAUDE_CODE_PACKAGE_MANAGER_AUTO_UPDATE-}"
print -r -- "SHIMS=${TOVR_MISE_SHIMS-}"
print -r -- "ACTIVE=${TOVR_MISE_ACTIVE-}"
print -r -- "SECRET=${TOVR_SECRET-}"
print -r -- "ALLEXPORT=$options[allexport]")"_s;

struct ShellReport {
    QStringList path;
    QMap<QString, QString> values;
};

ShellReport parse(const QString& output) {
    ShellReport report;
    for (const QString& line : output.split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        report.values.insert(line.left(eq), line.mid(eq + 1));
    }
    report.path = report.values.value(u"PATH"_s).split(u':');
    return report;
}

// Where the user's start-up files are: in the home folder; moved by a ZDOTDIR that
// ~/.zshenv sets (without exporting it: zsh follows it all the same); moved by one exported
// in ~/.zprofile, which zsh has read by then, so that only ~/.zshrc moves; or in the home
// folder of a user whose login shell is bash. Each as the login shell reports it.
enum class Startup { home, zdotdirInZshenv, zdotdirInZprofile, bashLogin };
void PrintTo(Startup startup, std::ostream* os) {
    static const char* const names[] = {"home", "zdotdirInZshenv", "zdotdirInZprofile",
                                        "bashLogin"};
    *os << names[static_cast<int>(startup)];
}

class ShellStartupLiveTest : public ::testing::TestWithParam<Startup> {
protected:
    void SetUp() override {
        if (!QFile::exists(u"/bin/zsh"_s) || !QFile::exists(u"/bin/bash"_s))
            GTEST_SKIP() << "zsh or bash is not installed";
        // Prints what mise's activation would, so the shell shows which line ran.
        bin_.write(u"mise"_s, uR"(case "$*" in
  "activate zsh --shims") echo 'export TOVR_MISE_SHIMS=1' ;;
  "activate zsh") echo 'export TOVR_MISE_ACTIVE=1' ;;
esac)"_s);
        // A Homebrew whose completion folder others may write, as a shared one has it (zsh
        // overlooks a group's write where the group is the user's own, as root's is here).
        bin_.write(u"brew"_s, u"[ \"$1\" = --prefix ] && echo \"$HOME/brew\""_s);
        QDir(home_.path()).mkpath(u"brew/share/zsh/site-functions"_s);
        QFile::setPermissions(home_.file(u"brew/share/zsh/site-functions"_s),
                              QFile::permissions(home_.file(u"brew"_s)) | QFile::WriteGroup |
                                  QFile::WriteOther);
        const QString dot = u"dot files/"_s;
        QDir(home_.path()).mkdir(u"dot files"_s);
        switch (GetParam()) {
        case Startup::home:
            break;
        case Startup::zdotdirInZshenv:
            home_.put(u".zshenv"_s, "echo 'hello from .zshenv'\nZDOTDIR=$HOME/'dot files'\n");
            zprofile_ = dot + zprofile_;
            zshrc_ = dot + zshrc_;
            break;
        case Startup::zdotdirInZprofile:
            userZprofile_ = "export ZDOTDIR=$HOME/'dot files'\n" + userZprofile_;
            home_.put(zprofile_, userZprofile_);
            zshrc_ = dot + zshrc_;
            break;
        case Startup::bashLogin:
            home_.put(u".bash_profile"_s, "export TOVR_BASH=1\n");
            shell_ = u"/bin/bash"_s;
            break;
        }
        locations_ = home_.loginShell(shell_);
        EXPECT_EQ(locations_.startupFile(home_.path(), u".zprofile"_s), home_.file(zprofile_));
        EXPECT_EQ(locations_.startupFile(home_.path(), u".zshrc"_s), home_.file(zshrc_));
        home_.put(zprofile_, userZprofile_);
        home_.put(zshrc_, "alias ll='ls -l'");
        home_.usePath(bin_.dir()); // the engine's own zsh finds the same brew
    }

    bool isBash() const { return GetParam() == Startup::bashLogin; }

    // A fresh login shell, or an interactive login shell, with /usr/bin on PATH twice.
    ShellReport shell(bool interactive) const {
        const ProcessResult result = home_.zsh(kReport, interactive, bin_.dir() + u":/usr/bin"_s);
        EXPECT_EQ(result.exitCode, 0) << result.stderr_.toStdString();
        // Without a terminal compinit cannot ask about insecure folders: it gives up instead.
        EXPECT_FALSE(result.stderr_.contains(u"compinit"_s)) << result.stderr_.toStdString();
        return parse(result.stdout_);
    }

    // The managed files and their backups, to compare runs.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const QString& name : {zprofile_, zshrc_, u".env"_s})
            for (const QString& suffix : {QString(), u".bak"_s})
                files[(name + suffix).toStdString()] = home_.read(name + suffix).toStdString();
        return files;
    }

    // Every sentence names the start-up files where they are, and a login shell that reads
    // none of them is named with what the user must do, never told to open a new terminal.
    void expectNamedWhereTheyAre(const QStringList& sentences) const {
        for (const QString& s : sentences) {
            if (zprofile_ != u".zprofile"_s) {
                EXPECT_FALSE(s.contains(u"~/.zprofile"_s)) << s.toStdString();
            }
            if (zshrc_ != u".zshrc"_s) {
                EXPECT_FALSE(s.contains(u"~/.zshrc"_s)) << s.toStdString();
            }
            if (isBash()) {
                EXPECT_FALSE(s.startsWith(u"Shell configuration complete"_s)) << s.toStdString();
            }
        }
    }

    LiveHome home_;
    // The start-up files zsh reads, in the home folder.
    QString zprofile_ = u".zprofile"_s, zshrc_ = u".zshrc"_s;
    QByteArray userZprofile_ = "export TOVR_USER=1\n";
    QString shell_ = u"/bin/zsh"_s;
    ToolLocations locations_;
    FakeExecutables bin_;
    ScopedProductConfig product_{markedProduct()};
};

} // namespace

TEST_P(ShellStartupLiveTest, EachFixShowsInAFreshShellAndRunsOnlyOnce) {
    const auto fs = home_.fs();
    const ShellConfigurator configurator{fs, locations_};
    const AfterInstallWrites followUps{fs, locations_};
    const PathRepairer repairer{fs, locations_};
    const QString oddDir = home_.path() + u"/my $tools \"x\" `id`\\bin"_s;
    LiveProcessRunner engine;

    struct Fix {
        const char* name;
        std::function<QStringList()> run;
        bool interactive;
        std::function<void(const ShellReport&)> check;
    };
    const QList<Fix> fixes{
        {"configure",
         [&] {
             // A dotenv-style ~/.env that zsh cannot source is not loaded in every terminal.
             if (!home_.read(u".env"_s).contains("TOVR_SECRET")) {
                 home_.put(u".env"_s, "NAME=Ana Lima\n");
                 const WriterReport refused = configurator.configure(engine);
                 EXPECT_FALSE(refused.ok);
                 EXPECT_TRUE(refused.lines.join(u' ').contains(
                     u"as it is: zsh reports errors when it reads ~/.env"_s));
                 EXPECT_FALSE(home_.read(zshrc_).contains(".env"));
                 // A key in the user's ~/.env; its last command failing changes nothing.
                 home_.put(u".env"_s, "export TOVR_SECRET='from env'\nfalse\n");
             }
             const WriterReport outcome = configurator.configure(engine);
             EXPECT_TRUE(outcome.ok);
             EXPECT_EQ(outcome.lines.last().startsWith(u"Your login shell is bash,"_s), isBash());
             return outcome.lines;
         },
         true,
         [](const ShellReport& r) {
             EXPECT_EQ(r.path.count(u"/usr/bin"_s), 1) << r.path.join(u':').toStdString();
             EXPECT_EQ(r.values.value(u"SECRET"_s), u"from env"_s);
             EXPECT_EQ(r.values.value(u"ALLEXPORT"_s), u"off"_s);
         }},
        {"uv PATH", [&] { return configurator.configureUvPath(); }, false,
         [&](const ShellReport& r) { EXPECT_TRUE(r.path.contains(home_.file(u".local/bin"_s))); }},
        {"cargo PATH", [&] { return configurator.configureCargoPath(); }, false,
         [&](const ShellReport& r) { EXPECT_TRUE(r.path.contains(home_.file(u".cargo/bin"_s))); }},
        {"mise, login", [&] { return followUps.configureMise(); }, false,
         [](const ShellReport& r) {
             EXPECT_EQ(r.values.value(u"SHIMS"_s), u"1"_s);
             EXPECT_EQ(r.values.value(u"ACTIVE"_s), QString()); // ~/.zshrc is not read
         }},
        {"mise, interactive", [] { return QStringList(); }, true,
         [](const ShellReport& r) { EXPECT_EQ(r.values.value(u"ACTIVE"_s), u"1"_s); }},
        {"repair PATH", [&] { return repairer.repairPath(oddDir).lines; }, false,
         [&](const ShellReport& r) {
             EXPECT_TRUE(r.path.contains(oddDir)) << r.path.join(u'|').toStdString();
         }},
        {"JAVA_HOME", [&] { return QStringList{followUps.setJavaHome()}; }, false,
         [](const ShellReport& r) {
             EXPECT_EQ(r.values.value(u"JAVA_HOME"_s), u"scalar-export"_s);
         }},
        {"Claude auto-update", [&] { return QStringList{followUps.enableClaudeAutoUpdate()}; },
         false, [](const ShellReport& r) { EXPECT_EQ(r.values.value(u"AUTO"_s), u"1"_s); }},
    };

    for (const Fix& fix : fixes) {
        SCOPED_TRACE(fix.name);
        const QString &zprofile = zprofile_, &zshrc = zshrc_;
        const QByteArray zprofileBefore = home_.read(zprofile);
        const QByteArray zshrcBefore = home_.read(zshrc);
        const QStringList sentences = fix.run();
        for (const QString& s : sentences)
            EXPECT_FALSE(s.startsWith(u"Couldn't"_s)) << s.toStdString();
        expectNamedWhereTheyAre(sentences);
        // Whatever a fix changed, the backup beside it holds the text it replaced.
        if (home_.read(zprofile) != zprofileBefore) {
            EXPECT_EQ(home_.read(zprofile + u".bak"_s), zprofileBefore);
        }
        if (home_.read(zshrc) != zshrcBefore) {
            EXPECT_EQ(home_.read(zshrc + u".bak"_s), zshrcBefore);
        }
        fix.check(shell(fix.interactive));
    }
    EXPECT_TRUE(home_.read(zprofile_).startsWith(userZprofile_));
    EXPECT_TRUE(configurator.isConfigured());

    const auto before = snapshot();
    for (const Fix& fix : fixes) {
        SCOPED_TRACE(fix.name);
        for (const QString& s : fix.run())
            EXPECT_TRUE(s.contains(u"already"_s) ||
                        s.startsWith(u"Shell configuration complete"_s) ||
                        s.startsWith(u"Your login shell is bash,"_s))
                << s.toStdString();
    }
    EXPECT_EQ(snapshot(), before);
}

// A commented-out setting, or a PATH entry that only begins with the directory, does not
// reach a new shell: each writer must add its line rather than report it as set.
TEST_P(ShellStartupLiveTest, CommentedSettingsAndLongerEntriesDoNotCountAsSet) {
    home_.put(zprofile_, userZprofile_ +
                             "# export PATH=\"$HOME/.local/bin:$PATH\"\n"
                             "# export PATH=\"$HOME/.cargo/bin:$PATH\"\n"
                             "#command -v mise >/dev/null 2>&1 && eval \"$(mise activate zsh "
                             "--shims)\"\n"
                             "  # export CLAUDE_CODE_PACKAGE_MANAGER_AUTO_UPDATE=1\n"
                             "export PATH=\"/opt/x/bin2:$PATH\"\n");
    home_.put(zshrc_, "# command -v mise >/dev/null 2>&1 && eval \"$(mise activate zsh)\"\n");
    const auto fs = home_.fs();
    const ShellConfigurator configurator{fs, locations_};
    const AfterInstallWrites followUps{fs, locations_};

    QStringList sentences = configurator.configureUvPath() + configurator.configureCargoPath() +
                            configurator.configureMise();
    sentences << followUps.enableClaudeAutoUpdate();
    sentences << PathRepairer{fs, locations_}.repairPath(u"/opt/x/bin"_s).lines;
    for (const QString& s : sentences)
        EXPECT_FALSE(s.contains(u"already"_s) || s.startsWith(u"Couldn't"_s)) << s.toStdString();
    expectNamedWhereTheyAre(sentences);

    const ShellReport login = shell(false);
    EXPECT_TRUE(login.path.contains(home_.file(u".local/bin"_s)));
    EXPECT_TRUE(login.path.contains(home_.file(u".cargo/bin"_s)));
    EXPECT_TRUE(login.path.contains(u"/opt/x/bin"_s)) << login.path.join(u':').toStdString();
    EXPECT_EQ(login.values.value(u"SHIMS"_s), u"1"_s);
    EXPECT_EQ(login.values.value(u"AUTO"_s), u"1"_s);
    EXPECT_EQ(shell(true).values.value(u"ACTIVE"_s), u"1"_s);
}

static std::string startupName(const ::testing::TestParamInfo<Startup>& info) {
    return ::testing::PrintToString(info.param);
}

INSTANTIATE_TEST_SUITE_P(StartupFolder, ShellStartupLiveTest,
                         ::testing::Values(Startup::home, Startup::zdotdirInZshenv,
                                           Startup::zdotdirInZprofile, Startup::bashLogin),
                         startupName);

// Codex's and Claude Code's folders moved by ~/.zshrc, where most guides put them, and the
// tools put on PATH by ~/.zprofile, for an application that has launchd's PATH: the server,
// the skill and the note go where the tools look, the profiler finds the tools, and the
// tools the engine runs see what the writers wrote. What the start-up files start (an ssh
// agent, jobs) costs a probe no time and is gone once the check is over.
TEST(ToolFoldersLiveTest, WritersAndProbesFollowTheFoldersTheLoginShellExports) {
    if (!QFile::exists(u"/bin/zsh"_s))
        GTEST_SKIP() << "zsh is not installed";
    Leftovers::becomeSubreaper(); // as the application is
    LiveHome home;
    const QByteArray sleep = "sleep 97." + QByteArray::number(::getpid());
    const QString ours = u"^"_s + QString::fromUtf8(sleep) + u"$|^/usr/bin/ssh-agent -s -a "_s +
                         home.path() + u"/"_s;
    FakeExecutables tools;
    for (const QString& tool : {u"aider"_s, u"mise"_s, u"claude"_s, u"codex"_s})
        tools.write(tool, u"exit 0"_s);
    qputenv("PATH", "/usr/bin:/bin:/usr/sbin:/sbin");
    for (const char* locale : {"LANG", "LC_ALL", "LC_CTYPE"}) // none, as launchd gives
        qunsetenv(locale);
    home.put(u".zprofile"_s, "export PATH=" + QFile::encodeName(tools.dir()) +
                                 ":$PATH\n# JAVA_HOME: SDKMAN's, from ~/.zshrc\n"
                                 "print -rn -- . >>$HOME/shells\n" +
                                 startupJobs(sleep));
    // SDKMAN's lines, as its installer leaves them: Java is its in a new terminal.
    home.put(u".zshrc"_s, "export CODEX_HOME=\"$HOME/codex home\" CLAUDE_CONFIG_DIR=$HOME/claude\n"
                          "export SDKMAN_DIR=\"$HOME/.sdkman\"\n"
                          "[[ -s \"$SDKMAN_DIR/bin/sdkman-init.sh\" ]] && source \"$SDKMAN_DIR/bin/"
                          "sdkman-init.sh\"\n" +
                              startupJobs(sleep));
    const QString sdkJava = u".sdkman/candidates/java/current/bin/java"_s;
    for (const QString& folder :
         {u"codex home"_s, u"claude"_s, u"skill"_s, u".sdkman/bin"_s, QFileInfo(sdkJava).path()})
        QDir(home.path()).mkpath(folder);
    home.put(u".sdkman/bin/sdkman-init.sh"_s,
             "export JAVA_HOME=\"$SDKMAN_DIR/candidates/java/current\"\n"
             "export PATH=\"$JAVA_HOME/bin:$PATH\"\n");
    home.put(sdkJava, "#!/bin/sh\n");
    QFile(home.file(sdkJava)).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    home.put(u"skill/SKILL.md"_s, "---\nname: probe\n---\n");
    // The services as the application builds them.
    const auto source = LoginShellRead::source(
        LoginShellRead::runner(),
        FakeSystemEnvironment({{u"SHELL"_s, u"/bin/zsh"_s}}, OperatingSystemVersion{14, 5, 0}));
    const auto engine =
        std::make_shared<LoginEnvironmentRunner>(std::make_shared<LiveProcessRunner>(), source);
    const ToolLocations locations = source.get();
    const auto fs = home.fs();
    // The tools' locale is the one a Terminal window would give them.
    EXPECT_TRUE(locations.environment.value(u"LANG"_s).endsWith(u".UTF-8"_s));

    const SystemProfile profile = SystemProfiler{ShellRunner{engine, source}, fs}.profile();
    EXPECT_TRUE(profile.aiTooling.aider);
    EXPECT_TRUE(profile.aiTooling.claudeCodeCLI && profile.aiTooling.codexCLI);
    EXPECT_EQ(profile.miseExecutable, tools.path(u"mise"_s));
    // A check of the Mac asks all its questions of one login shell, as a terminal would.
    const qsizetype shells = home.read(u"shells"_s).size();
    const auto checked =
        ClaudeSetupProber{}.check(SystemProfiler{ShellRunner{engine, source}, fs}, fs);
    EXPECT_EQ(home.read(u"shells"_s).size() - shells, 1);
    EXPECT_EQ(checked.profile.aiTooling, profile.aiTooling);
    EXPECT_EQ(checked.probes.pathVisiblePrimaryTools, QStringList{tools.path(u"claude"_s)});
    EXPECT_EQ(checked.probes.versionExitCode, 0);
    EXPECT_TRUE(checked.probes.companionToolPresent);

    const MCPConfigWriter writer{fs, locations};
    EXPECT_TRUE(writer.addToCodex(u"exa"_s, u"https://mcp.exa.ai/mcp"_s).succeeded);
    EXPECT_TRUE(home.read(u"codex home/config.toml"_s).contains("[mcp_servers.exa]"));
    home.put(u"claude/.claude.json"_s, R"({"mcpServers": {}})");
    EXPECT_FALSE(writer.isConfigured(u"exa"_s));
    home.put(u"claude/.claude.json"_s,
             R"({"mcpServers": {"exa": {"type": "http", "url": "https://mcp.exa.ai/mcp"}}})");
    EXPECT_TRUE(writer.isConfigured(u"exa"_s));
    // The real tools, run as the engine runs them, find what was written.
    const ShellRunner shell{engine, source};
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(shell.runInLoginShell(u"true"_s).exitCode, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1000));
    for (const QString& cli :
         {u"/usr/bin/codex mcp get exa --json"_s, u"/usr/bin/claude mcp get exa"_s})
        if (QFile::exists(cli.section(u' ', 0, 0))) {
            EXPECT_EQ(shell.runInLoginShell(cli).exitCode, 0) << cli.toStdString();
        }

    const SkillFolderInstaller installer{fs, locations};
    EXPECT_TRUE(installer.install(home.file(u"skill"_s), u"probe"_s).ok);
    EXPECT_TRUE(installer.isInstalled(u"probe"_s));
    for (const QString& folder : {u"claude"_s, u"codex home"_s})
        EXPECT_EQ(home.read(folder + u"/skills/probe/SKILL.md"_s), "---\nname: probe\n---\n");

    const AgentEnvDoc doc{fs, locations};
    EXPECT_EQ(doc.document().lines,
              (QStringList{u"Documented your setup for Claude (~/claude/CLAUDE.md)."_s,
                           u"Documented your setup for Codex (~/codex home/AGENTS.md)."_s}));
    EXPECT_FALSE(doc.isNeeded());
    EXPECT_TRUE(home.read(u"claude/CLAUDE.md"_s)
                    .contains("\n- Java: SDKMAN owns Java in a new terminal (`~/" +
                              sdkJava.toUtf8() + "`); use SDKMAN for its versions.\n"))
        << home.read(u"claude/CLAUDE.md"_s).toStdString();
    EXPECT_FALSE(QDir(home.file(u".claude"_s)).exists() || QDir(home.file(u".codex"_s)).exists());
    EXPECT_EQ(processesRunning(ours), 0);
    const QString zombieOfOurs = u"^ *"_s + QString::number(::getpid()) + u" +Z"_s;
    EXPECT_EQ(processesRunning(zombieOfOurs, u"ppid=,stat="_s), 0);
    // The quit leaves nothing either, of what a shell the user watches (a terminal) started.
    EXPECT_EQ(home.zsh(u"true"_s, true).exitCode, 0);
    EXPECT_GT(processesRunning(ours), 0);
    WorkerThreads::shared().quit(std::chrono::milliseconds(500));
    EXPECT_EQ(processesRunning(ours), 0);
    EXPECT_EQ(processesRunning(zombieOfOurs, u"ppid=,stat="_s), 0);
}

// ~/.env's check ends whatever ~/.env starts in the background (setsid ones too), which must
// not hold the check until its bound, and names the real reason when ~/.env is no file.
TEST(EnvFileCheckLiveTest, WhatEnvStartsIsEndedAndAPipeIsNamed) {
    if (!QFileInfo(u"/bin/zsh"_s).isExecutable())
        GTEST_SKIP() << "zsh is not installed";
    LiveHome home;
    LiveProcessRunner engine;
    const auto fs = home.fs();
    // A sleep of this run's own length, so that another run beside it is not counted.
    const QByteArray sleep = "sleep 97." + QByteArray::number(::getpid());
    const struct {
        QByteArray env;
        QString problem; // how the sentence starts; empty: none
    } cases[] = {
        {"export A=1\n" + sleep + " &\nsetsid " + sleep + " &\n(" + sleep + " &)\n(setsid " +
             sleep + " &)\n",
         {}},
        {"export A=1\n" + sleep + " >/dev/null 2>&1 &!\n", {}},
        {"NAME=Ana Lima\n", u"zsh reports errors"_s},
        {"sleep 5\n", u"reading ~/.env took longer than 3 seconds"_s},
    };
    for (const auto& c : cases) {
        home.put(u".env"_s, c.env);
        const auto start = std::chrono::steady_clock::now();
        const QString problem = ZshrcPreflight::envFileProblem(engine, *fs);
        EXPECT_TRUE(problem.startsWith(c.problem) && problem.isEmpty() == c.problem.isEmpty())
            << c.env.toStdString() << problem.toStdString();
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  std::chrono::seconds(c.problem.isEmpty() ? 2 : 12))
            << c.env.toStdString();
        // Nothing of the check is left running: none of our sleeps.
        LiveProcessRunner().run(u"/bin/sleep"_s, {u"0.2"_s});
        const auto left =
            engine.run(u"/bin/sh"_s, {u"-c"_s, u"ps -eo args | grep -cx '"_s +
                                                   QString::fromUtf8(sleep) + u"'"_s});
        EXPECT_EQ(left.stdout_.trimmed(), u"0"_s) << c.env.toStdString();
    }
    QFile::remove(home.file(u".env"_s));
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.file(u".env"_s)).constData(), 0600), 0);
    EXPECT_TRUE(
        ZshrcPreflight::envFileProblem(engine, *fs).startsWith(u"~/.env isn't a regular file"_s));
    // Nor is one that leads to an endless device, or one far larger than such a file is.
    for (const auto odd : {LiveHome::Odd::device, LiveHome::Odd::huge}) {
        home.putOdd(u".env"_s, odd);
        EXPECT_TRUE(ZshrcPreflight::envFileProblem(engine, *fs).startsWith(u"~/.env is "_s));
    }
}

// oh-my-zsh starts compinit itself, on an fpath it builds with folders others can write: one
// plain, one setgid and named by a link, one whose name holds a line break that, split, names
// ~/private. After "complete" a new terminal asks nothing; only those folders lost their
// write bits for group and others, nothing else did, and nothing the start-up files started
// for the step's shells is left. A folder of another user's is left, and then the step is not
// complete.
TEST(CompletionFoldersLiveTest, ANewTerminalAsksNothingAfterTheStep) {
    if (!QFile::exists(u"/bin/zsh"_s))
        GTEST_SKIP() << "zsh is not installed";
    Leftovers::becomeSubreaper(); // as the application is
    LiveHome home;
    home.usePath({});
    const QByteArray sleep = "sleep 97." + QByteArray::number(::getpid());
    const QString ours = u"^"_s + QString::fromUtf8(sleep) + u"$|^/usr/bin/ssh-agent -s -a "_s +
                         home.path() + u"/"_s;
    const QString odd = u"odd\n"_s + home.path() + u"/private"_s;
    const QMap<QString, int> folders{{u".oh-my-zsh/custom"_s, 0777},
                                     {u"own"_s, 02777},
                                     {odd, 0777},
                                     {u"private"_s, 0777},
                                     {u"theirs"_s, 0777}};
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        QDir(home.path()).mkpath(it.key());
        ::chmod(QFile::encodeName(home.file(it.key())).constData(), it.value());
    }
    ASSERT_TRUE(QFile::link(home.file(u"own"_s), home.file(u".oh-my-zsh/linked"_s)));
    // What oh-my-zsh does with its folders, without the rest of it.
    home.put(u".oh-my-zsh/oh-my-zsh.sh"_s,
             "fpath=($ZSH/custom $ZSH/linked \"$HOME/odd\"$'\\n'\"$HOME/private\" $fpath)\n"
             "[ -n \"$THEIRS\" ] && fpath=($HOME/theirs $fpath)\n"
             "autoload -U compinit\ncompinit\n");
    home.put(u".zshrc"_s,
             "export ZSH=\"$HOME/.oh-my-zsh\"\nsource $ZSH/oh-my-zsh.sh\n" + startupJobs(sleep));
    home.put(u".zprofile"_s, startupJobs(sleep));
    const ShellConfigurator configurator{home.fs(), home.loginShell()};
    LiveProcessRunner engine;
    const auto modeOf = [&](const QString& name) {
        struct stat st {};
        return ::lstat(QFile::encodeName(home.file(name)).constData(), &st) == 0
                   ? static_cast<int>(st.st_mode & 07777)
                   : -1;
    };

    // A ~/.zprofile that would hold the audit's zsh, never end or fill its memory: the step
    // stops at once, saying which file and why.
    for (const auto odd : {LiveHome::Odd::pipe, LiveHome::Odd::device, LiveHome::Odd::huge}) {
        home.putOdd(u".zprofile"_s, odd);
        const auto start = std::chrono::steady_clock::now();
        const WriterReport refused = configurator.configure(engine);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_TRUE(
            refused.lines.join(u'\n').contains(u"Left ~/.zshrc as it is: ~/.zprofile is "_s))
            << refused.lines.join(u'\n').toStdString();
        // Nor does an install's streamed shell start (canceled after a while, should it).
        CancellableProcess latch;
        QString said;
        StopFlag done;
        JoiningThread bound([&] {
            if (!done.waitFor(std::chrono::seconds(2)))
                latch.cancel();
        });
        runStreamedLoginShell(
            engine, u"true"_s, [&](const QString& line) { said += line; }, &latch);
        done.requestStop();
        EXPECT_TRUE(said.startsWith(u"~/.zprofile is "_s)) << said.toStdString();
    }
    QFile::remove(home.file(u".zprofile"_s));

    const WriterReport outcome = configurator.configure(engine);
    EXPECT_TRUE(outcome.ok) << outcome.lines.join(u'\n').toStdString();
    EXPECT_EQ(processesRunning(ours), 0);
    EXPECT_FALSE(home.read(u".zshrc"_s).contains("compinit")); // oh-my-zsh's is enough
    EXPECT_EQ(modeOf(u".oh-my-zsh/custom"_s), 0755);
    EXPECT_EQ(modeOf(u"own"_s), 02755);
    EXPECT_EQ(modeOf(odd), 0755);
    EXPECT_EQ(modeOf(u"private"_s), 0777);
    EXPECT_EQ(modeOf(u".oh-my-zsh/linked"_s), 0777); // still the link
    const ProcessResult terminal = home.zsh(u":"_s, true);
    // Without a terminal compinit cannot ask: it gives up, and says so.
    EXPECT_FALSE(terminal.stderr_.contains(u"compinit"_s)) << terminal.stderr_.toStdString();
    // The block in place, the audit's terminal sources ~/.env: a huge one stops it at once.
    home.putOdd(u".env"_s, LiveHome::Odd::huge);
    EXPECT_TRUE(configurator.configure(engine).lines.contains(
        u"~/.env is larger than 4 MB, far more than such a file holds, so it was left alone."_s));
    QFile::remove(home.file(u".env"_s));
    WorkerThreads::shared().quit(std::chrono::milliseconds(500)); // what that terminal left

    if (::geteuid() != 0)
        return; // only the superuser can give a folder to another user here
    ASSERT_EQ(::chown(QFile::encodeName(home.file(u"theirs"_s)).constData(), 65534, 65534), 0);
    qputenv("THEIRS", "1");
    const WriterReport theirs = configurator.configure(engine);
    qunsetenv("THEIRS");
    EXPECT_FALSE(theirs.ok);
    EXPECT_FALSE(theirs.lines.last().startsWith(u"Shell configuration complete"_s));
    EXPECT_TRUE(theirs.lines.join(u' ').contains(home.file(u"theirs"_s)));
    EXPECT_EQ(modeOf(u"theirs"_s), 0777);
}
