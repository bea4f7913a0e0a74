/*
 * Simulates the programs the demo shell can run inside the sandbox. `answer` picks a reply by the
 * program's file name, or returns nothing so the caller handles the program itself. Each DemoReply
 * carries printed lines and `effects`, callables that change the sandbox files; the text is built
 * at once, while file changes wait in those callables. git, gh, brew and the installers are passed
 * to their own classes built on the same file system. The version-only tools go through
 * versionedTool, which also handles a few subcommands. All state lives in sandbox files (the JVM
 * folder, mise's installs, ~/.claude.json), which are read again on each call.
 */
#include "demo/DemoTools.h"

#include "demo/DemoGit.h"
#include "demo/DemoHomebrew.h"
#include "demo/DemoInstallers.h"
#include "platform/Error.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QVersionNumber>

#include <algorithm>

namespace tovr {

namespace {

// Returned with exit code 1 by answer for a /usr/bin stub of a Command Line Tools program while
// the tools folder is absent.
const QString kToolsShim = QStringLiteral(
    "xcode-select: note: No developer tools were found, requesting install.\n"
    "If developer tools are located at a non-default location on disk, use `sudo xcode-select "
    "--switch path/to/Xcode.app` to specify the Xcode that you wish to use for command line "
    "developer tools, and cancel the installation dialog.");
// Shared by the `java` branch of answer and by javaHome: both fail with it, exit code 1, when no
// usable JDK is found.
const QString kNoJavaRuntime =
    QString::fromUtf8("The operation couldn’t be completed. Unable to locate a Java Runtime.\n"
                      "Please visit http://www.java.com for information on installing Java.");

// The tool `mise use` is asked for ("node@lts"): its name, the version it resolves to and
// the commands it provides.
struct MiseTool {
    QString name;
    QString version;
    // When a `mise use` effect runs, each command becomes an executable under
    // installs/<name>/<version>/bin and under shims.
    QStringList commands;
};

MiseTool miseTool(const QString& request) {
    const QString name = request.section(u'@', 0, 0);
    if (name == u"node")
        return {name, QStringLiteral("22.12.0"), {QStringLiteral("node"), QStringLiteral("npm")}};
    if (name == u"ruby")
        return {name, QStringLiteral("3.3.6"), {QStringLiteral("ruby"), QStringLiteral("gem")}};
    if (name == u"rust")
        return {name, QStringLiteral("1.83.0"), {QStringLiteral("cargo"), QStringLiteral("rustc")}};
    return {name, QStringLiteral("1.0.0"), {name}};
}

// `claude mcp add`'s arguments as its option parser reads them: an option that takes a value
// takes the next argument (or what follows "="), -e and -H take every argument up to the next
// option, and "--" ends the options.
struct MCPAdd {
    // Kept when no -t/--transport is given.
    QString transport = QStringLiteral("stdio");
    QString scope = QStringLiteral("local");
    QStringList operands; // the name, then the URL or the command and its arguments
};

// Example: ["-s", "user", "-e", "K=1", "--", "srv", "cmd"] gives scope "user", transport "stdio"
// and operands [srv, cmd]. Without the "--", the -e branch would also swallow "srv" and "cmd",
// because it skips every following argument that does not start with '-'.
MCPAdd readMCPAdd(const QStringList& args) {
    static const QStringList valued{"-t",      "--transport",     "-s",
                                    "--scope", "--callback-port", "--client-id"};
    static const QStringList listed{"-e", "--env", "-H", "--header"};
    MCPAdd add;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // The part before '=', so "--scope=user" is recognised as "--scope"; an argument without
        // '=' is its own option.
        const QString option = arg.section(u'=', 0, 0);
        if (arg == u"--") {
            add.operands << args.mid(i + 1);
            break;
        } else if (valued.contains(option)) {
            // With "=" the value is what follows it; otherwise the next argument is taken and
            // skipped, so it never becomes an operand. Past the end, args.value gives an empty
            // string. --callback-port and --client-id are consumed this way but not recorded.
            const QString value = option != arg ? arg.section(u'=', 1) : args.value(++i);
            if (option == u"-t" || option == u"--transport")
                add.transport = value;
            else if (option == u"-s" || option == u"--scope")
                add.scope = value;
        } else if (listed.contains(option)) {
            // The values of -e and -H are stepped over and not stored.
            while (i + 1 < args.size() && !args[i + 1].startsWith(u'-'))
                ++i;
        } else if (!arg.startsWith(u'-') || arg == u"-") { // "-": the standard input
            add.operands << arg;
        }
    }
    return add;
}

} // namespace

// Keeps every argument that does not start with '-', in order. An option's value is still kept,
// e.g. ["-f", "x", "y"] gives [x, y], and a lone "-" is dropped.
QStringList DemoTools::operands(const QStringList& args) {
    QStringList plain;
    for (const auto& a : args)
        if (!a.startsWith(u'-'))
            plain << a;
    return plain;
}

QString DemoTools::versionLine(const QString& tool) {
    static const QMap<QString, QString> lines{
        {QStringLiteral("brew"), QStringLiteral("Homebrew 4.4.6")},
        {QStringLiteral("claude"), QStringLiteral("2.0.14 (Claude Code)")},
        {QStringLiteral("codex"), QStringLiteral("codex-cli 0.46.0")},
        {QStringLiteral("gh"), QStringLiteral("gh version 2.62.0 (2024-11-14)")},
        {QStringLiteral("mise"), QStringLiteral("2024.11.8 macos-arm64 (2024-11-20)")},
        {QStringLiteral("uv"), QStringLiteral("uv 0.5.4")},
        {QStringLiteral("uvx"), QStringLiteral("uvx 0.5.4")},
        {QStringLiteral("rustup"), QStringLiteral("rustup 1.27.1 (54dd3d00f 2024-04-24)")},
        {QStringLiteral("cargo"), QStringLiteral("cargo 1.83.0 (5ffbef321 2024-10-29)")},
        {QStringLiteral("rustc"), QStringLiteral("rustc 1.83.0 (90b35a623 2024-11-26)")},
        {QStringLiteral("node"), QStringLiteral("v22.12.0")},
        {QStringLiteral("ruby"),
         QStringLiteral("ruby 3.3.6 (2024-11-05 revision 75015d4c1f) [arm64-darwin24]")},
        {QStringLiteral("python3"), QStringLiteral("Python 3.9.6")},
        {QStringLiteral("clang"), QStringLiteral("Apple clang version 16.0.0 (clang-1600.0.26.4)")},
        {QStringLiteral("make"), QStringLiteral("GNU Make 3.81")},
    };
    // Tools missing from the table get "<tool> 1.0.0", e.g. "deno 1.0.0".
    return lines.value(tool, tool + QStringLiteral(" 1.0.0"));
}

bool DemoTools::hasCommandLineTools() const {
    // Whether the Command Line Tools are installed is decided only by that folder existing in the
    // sandbox.
    return fs->fileExists(DemoTools::commandLineToolsFolder);
}

std::optional<DemoReply> DemoTools::answer(const QString& path, const QStringList& args,
                                           const QByteArray& input) const {
    // Dispatch is by file name, with the full path used only for the /usr/bin check and uv's
    // python3. The order matters: the tools check must come before git, so /usr/bin/git without
    // the tools gives the install note and not a git reply.
    const QString name = QFileInfo(path).fileName();
    if (name == u"java") {
        // javaHome is called only for its exit code; the home it prints is discarded.
        if (javaHome({}).exitCode != 0)
            return DemoReply::failure(kNoJavaRuntime, 1);
        DemoReply reply;
        // The version text is fixed, whatever JDK javaHome found, and goes to the error stream.
        reply.printError(QStringLiteral("openjdk version \"25.0.1\" 2025-10-21 LTS"));
        return reply;
    }
    // The stubs in /usr/bin stand for the tools that come with the Command Line Tools.
    static const QStringList fromTheTools{"git", "clang", "make", "python3"};
    // Only the stubs under /usr/bin/ are gated; a git or clang at any other path skips this check.
    if (path.startsWith(QLatin1String("/usr/bin/")) && fromTheTools.contains(name) &&
        !hasCommandLineTools())
        return DemoReply::failure(kToolsShim, 1);
    if (name == u"git")
        return DemoGit{fs}.git(path, args);
    if (name == u"brew")
        return DemoHomebrew{fs}.brew(args);
    if (name == u"gh")
        return DemoGit{fs}.gh(path, args);
    if (name == u"curl")
        return DemoReply::failure(QStringLiteral("curl: (6) Could not resolve host"), 6);
    // A python3 under the home directory is the one `uv python install` creates. Apple's
    // /usr/bin/python3, once the tools exist, falls through to versionedTool.
    if (name == u"python3" && path.startsWith(home())) { // uv's, not Apple's
        DemoReply reply;
        reply.print(QStringLiteral("Python 3.13.1"));
        return reply;
    }
    static const QStringList tools{"claude", "codex", "mise", "uv",      "uvx",   "rustup", "cargo",
                                   "rustc",  "node",  "ruby", "python3", "clang", "make"};
    if (tools.contains(name))
        return versionedTool(name, args, input);
    // Unknown programs are left to the caller.
    return std::nullopt;
}

// A JDK counts only if <entry>/Contents/Home/bin/java is executable. Its version and vendor come
// from that home's release file. The JDKs are sorted newest first and the newest home is printed;
// with -V, every JDK is first listed on the error stream.
DemoReply DemoTools::javaHome(const QStringList& args) const {
    struct JDK {
        QVersionNumber version;
        QString text, vendor, home;
    };
    QList<JDK> jdks;
    QStringList entries;
    try {
        // A missing folder throws Error and leaves the list empty, which ends in the no-runtime
        // failure below.
        entries = fs->contentsOfDirectory(DemoTools::javaVirtualMachinesFolder);
    } catch (const Error&) {
        // No JVM folder: no JDK.
    }
    // Matches KEY=value with optional surrounding quotes: JAVA_VERSION="21.0.5" gives key
    // JAVA_VERSION and value 21.0.5. A line that does not match captures empty strings and sets
    // nothing.
    static const QRegularExpression field(QStringLiteral("^(\\w+)=\"?([^\"]*)\"?$"));
    for (const auto& entry : entries) {
        const QString home =
            DemoTools::javaVirtualMachinesFolder + u'/' + entry + QStringLiteral("/Contents/Home");
        if (!fs->isExecutableFile(home + QStringLiteral("/bin/java")))
            continue;
        JDK jdk{{}, {}, {}, home};
        // Only JAVA_VERSION and IMPLEMENTOR are kept; if a key repeats, its last line wins.
        for (const auto& line : QString::fromUtf8(fs->contents(home + "/release")).split(u'\n')) {
            const auto m = field.match(line.trimmed());
            if (m.captured(1) == u"JAVA_VERSION")
                jdk.text = m.captured(2);
            else if (m.captured(1) == u"IMPLEMENTOR")
                jdk.vendor = m.captured(2);
        }
        // Unparsable or missing text gives a null version, which sorts below any real one.
        jdk.version = QVersionNumber::fromString(jdk.text);
        jdks << jdk;
    }
    if (jdks.isEmpty())
        return DemoReply::failure(kNoJavaRuntime, 1);
    // Descending, so first() is the newest: 21.0.5 comes before 17.0.13. Equal versions keep no
    // guaranteed order.
    std::sort(jdks.begin(), jdks.end(),
              [](const JDK& a, const JDK& b) { return a.version > b.version; });
    DemoReply reply;
    if (args.contains(QStringLiteral("-V"))) {
        reply.printError(QStringLiteral("Matching Java Virtual Machines (%1):").arg(jdks.size()));
        for (const auto& jdk : jdks)
            reply.printError(QStringLiteral("    %1 (arm64) \"%2\" - \"OpenJDK %1\" %3")
                                 .arg(jdk.text, jdk.vendor, jdk.home));
    }
    reply.print(jdks.first().home);
    return reply;
}

// The first argument picks the action. The three version spellings win for every tool. A verb that
// matches nothing returns an empty reply.
DemoReply DemoTools::versionedTool(const QString& name, const QStringList& args,
                                   const QByteArray& input) const {
    DemoReply reply;
    const QString verb = args.value(0);
    if (verb == u"--version" || verb == u"-V" || verb == u"version") {
        reply.print(versionLine(name));
    } else if (name == u"claude" && verb == u"mcp" && args.value(1) == u"add") {
        return claudeMCPAdd(args.mid(2));
    } else if (name == u"claude" && verb == u"mcp" && args.value(1) == u"add-json") {
        return claudeMCPAddJSON(args.mid(2), input);
    } else if (name == u"mise" && verb == u"use") {
        // Flags are dropped. Each request adds its own set of lines and its own effect.
        for (const QString& request : operands(args.mid(1))) {
            const MiseTool tool = miseTool(request);
            const QString id = tool.name + u'@' + tool.version;
            reply.print(QStringLiteral("mise %1  download %2-%3-macos-arm64.tar.gz")
                            .arg(id, tool.name, tool.version),
                        2);
            reply.print(QStringLiteral("mise %1  extract %2-%3-macos-arm64.tar.gz")
                            .arg(id, tool.name, tool.version),
                        3);
            reply.print(QString::fromUtf8("mise %1 ✓ installed").arg(id), 2);
            reply.print(QStringLiteral("mise ~/.config/mise/config.toml tools: %1").arg(id));
            // The effect captures copies of the file system pointer, home and tool, so it does not
            // depend on this call after the reply is returned.
            reply.effects << [fs = fs, home = home(), tool] {
                const QString data = home + QStringLiteral("/.local/share/mise");
                for (const QString& command : tool.commands) {
                    fs->createExecutable(data + "/installs/" + tool.name + u'/' + tool.version +
                                         "/bin/" + command);
                    fs->createExecutable(data + "/shims/" + command);
                }
                const QString config = home + QStringLiteral("/.config/mise/config.toml");
                // The config is read when the effect runs, so the effects from one `mise use node
                // ruby` append in turn: "[tools]\nnode = \"22.12.0\"\nruby = \"3.3.6\"\n". An
                // empty or missing file starts from "[tools]\n".
                QByteArray text = fs->contents(config);
                if (text.isEmpty())
                    text = "[tools]\n";
                fs->createFile(config, text + tool.name.toUtf8() + " = \"" + tool.version.toUtf8() +
                                           "\"\n");
            };
        }
    } else if (name == u"mise" && verb == u"which") {
        return miseWhich(args.value(1));
    } else if (name == u"uv" && verb == u"python" && args.value(1) == u"install") {
        reply.print(QStringLiteral("Searching for Python installations"), 1);
        reply.print(QStringLiteral("Installed Python 3.13.1 in 3.12s"), 4);
        reply.print(
            QStringLiteral(" + cpython-3.13.1-macos-aarch64-none (python, python3, python3.13)"));
        // These executables in ~/.local/bin are what answer's home-path python3 branch later
        // matches.
        reply.effects << [fs = fs, bin = home() + QStringLiteral("/.local/bin/")] {
            for (const char* command : {"python", "python3", "python3.13"})
                fs->createExecutable(bin + QLatin1String(command));
        };
    }
    return reply;
}

// Tool folders are tried in the order the directory listing returns them, and the first match
// wins. Example: if installs/node holds 20.1.0 and 22.12.0, both with bin/node, `mise which node`
// prints the 22.12.0 path. No match, or nothing installed, fails with exit code 1.
DemoReply DemoTools::miseWhich(const QString& command) const {
    // The newest installed version of a tool that provides the command.
    const QString installs = home() + QStringLiteral("/.local/share/mise/installs");
    QStringList tools;
    try {
        tools = fs->contentsOfDirectory(installs);
    } catch (const Error&) {
        // Nothing installed through mise.
    }
    for (const QString& tool : tools) {
        QStringList versions;
        try {
            versions = fs->contentsOfDirectory(installs + u'/' + tool);
        } catch (const Error&) {
            continue;
        }
        // Names are compared as versions, not as text, so "10.0.0" sorts before "9.0.0".
        std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) {
            return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
        });
        for (const QString& version : versions) {
            const QString path = installs + u'/' + tool + u'/' + version + "/bin/" + command;
            if (fs->isExecutableFile(path)) {
                DemoReply reply;
                reply.print(path);
                return reply;
            }
        }
    }
    return DemoReply::failure(QStringLiteral("mise ERROR \"%1\" is not a mise bin. Perhaps you "
                                             "need to install it first.")
                                  .arg(command),
                              1);
}

// Needs a name and a command or URL. Under stdio the first remaining operand is the command and
// the rest are its args; any other transport stores it as url, and later operands appear only in
// the printed line. Example: `add srv node server.js` stores command node with args ["server.js"]
// and prints "Added stdio MCP server srv with command: node server.js to local config".
DemoReply DemoTools::claudeMCPAdd(const QStringList& args) const {
    const MCPAdd add = readMCPAdd(args);
    if (add.operands.size() < 2)
        return DemoReply::failure(add.operands.isEmpty()
                                      ? QStringLiteral("error: missing required argument 'name'")
                                      : QStringLiteral("error: missing required argument "
                                                       "'commandOrUrl'"),
                                  1);
    const QString name = add.operands[0];
    const bool stdio = add.transport == u"stdio";
    QJsonObject server{{QStringLiteral("type"), add.transport}};
    if (stdio) {
        server.insert(QStringLiteral("command"), add.operands[1]);
        server.insert(QStringLiteral("args"), QJsonArray::fromStringList(add.operands.mid(2)));
    } else {
        server.insert(QStringLiteral("url"), add.operands[1]);
    }
    DemoReply reply;
    // A transport other than stdio is printed upper-cased: "http" becomes "HTTP".
    reply.print(QStringLiteral("Added %1 MCP server %2 with %3: %4 to %5 config")
                    .arg(stdio ? add.transport : add.transport.toUpper(), name,
                         stdio ? QStringLiteral("command") : QStringLiteral("URL"),
                         add.operands.mid(1).join(u' '), add.scope));
    return addClaudeServer(name, server, add.scope, reply);
}

// The second operand is the server object itself, or "-" to read it from the standard input. Only
// a top-level JSON object is accepted, and it is stored exactly as given. The message's type falls
// back to "stdio" when "type" is absent or is not a string.
DemoReply DemoTools::claudeMCPAddJSON(const QStringList& args, const QByteArray& input) const {
    const MCPAdd add = readMCPAdd(args);
    if (add.operands.size() < 2)
        return DemoReply::failure(add.operands.isEmpty()
                                      ? QStringLiteral("error: missing required argument 'name'")
                                      : QStringLiteral("error: missing required argument 'json'"),
                                  1);
    const QString name = add.operands[0];
    const QJsonDocument json =
        QJsonDocument::fromJson(add.operands[1] == u"-" ? input : add.operands[1].toUtf8());
    if (!json.isObject())
        return DemoReply::failure(QStringLiteral("Invalid configuration: not a JSON object. Check "
                                                 "its quotes, commas and braces."),
                                  1);
    const QJsonObject server = json.object();
    DemoReply reply;
    reply.print(QStringLiteral("Added %1 MCP server %2 to %3 config")
                    .arg(server.value(QStringLiteral("type")).toString(QStringLiteral("stdio")),
                         name, add.scope));
    return addClaudeServer(name, server, add.scope, reply);
}

// Takes the reply by value and adds to it. A missing or invalid ~/.claude.json reads as an empty
// object. The duplicate check and the file change apply only to the user scope.
DemoReply DemoTools::addClaudeServer(const QString& name, const QJsonObject& server,
                                     const QString& scope, DemoReply reply) const {
    const QString config = home() + QStringLiteral("/.claude.json");
    // Other top-level keys of the file are kept when it is written back.
    QJsonObject root = QJsonDocument::fromJson(fs->contents(config)).object();
    QJsonObject servers = root.value(QStringLiteral("mcpServers")).toObject();
    if (scope == u"user" && servers.contains(name))
        return DemoReply::failure(
            QStringLiteral("MCP server %1 already exists in user config").arg(name), 1);
    if (scope != u"user")
        return reply; // the project's own settings play no part in the demo
    reply.print(QStringLiteral("File modified: ") + config);
    servers.insert(name, server);
    root.insert(QStringLiteral("mcpServers"), servers);
    // The document is serialized now, so the effect writes the state as of this call and does not
    // read the file again.
    reply.effects << [fs = fs, config, data = QJsonDocument(root).toJson()] {
        fs->createFile(config, data, 0600);
    };
    return reply;
}

// Each installer call builds a fresh DemoInstallers on the same file system and returns its reply
// unchanged.
DemoReply DemoTools::curlPipedToShell(const QStringList& curl) const {
    return DemoInstallers{fs}.curlPipedToShell(curl);
}

DemoReply DemoTools::installCommandLineTools() const {
    return DemoInstallers{fs}.installCommandLineTools();
}

DemoReply DemoTools::installHomebrew() const {
    return DemoInstallers{fs}.installHomebrew();
}

} // namespace tovr
