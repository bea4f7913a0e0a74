#include "platform/LiveProcessRunner.h"
#include "services/MCPConfigWriter.h"
#include "support/FakeProcessRunner.h"
#include "support/QtPrinting.h"
#include "support/SandboxFileSystem.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

namespace {

const QString kHome = "/Users/dev";

MCPServer keyed() {
    return {"search",
            "Web Search",
            "https://mcp.example.com/mcp",
            "Searches the web",
            std::nullopt,
            MCPServer::Connection::keylessOptionalKey("https://mcp.example.com/mcp?key={key}")};
}

MCPServer oauth() {
    return {"notes",      "Notes",      "https://notes.example.com/mcp",
            "Your notes", std::nullopt, MCPServer::Connection::oauth()};
}

} // namespace

TEST(MCPConfigWriterCommand, EveryValueReachesTheToolIntact) {
    const QString address = "https://x/?a='; rm -rf ~ #&b=$(id)`id`\"\\";
    EXPECT_EQ(MCPConfigWriter::claudeAddArguments("it's"),
              (QStringList{"mcp", "add-json", "-s", "user", "it's", "-"}));
    const QJsonObject server =
        QJsonDocument::fromJson(MCPConfigWriter::claudeServerJSON(address)).object();
    EXPECT_EQ(server, (QJsonObject{{"type", "http"}, {"url", address}}));
}

TEST(MCPConfigWriterFix, ReportsEachAgentAndFailsOnlyWhereItWasHandedTheServer) {
    auto fs = std::make_shared<SandboxFileSystem>(kHome);
    fs->createExecutable("/opt/homebrew/bin/claude");
    fs->createFolder(kHome + "/Library/Application Support/Claude");
    FakeProcessRunner process;
    const MCPConfigWriter writer{fs, usualPlaces()};
    const MCPServer server = oauth();
    process.answerOutput("/opt/homebrew/bin/claude",
                         MCPConfigWriter::claudeAddArguments(server.slug),
                         "Added HTTP MCP server notes");

    QStringList streamed;
    // While the fix runs, the tool saves the server where Claude Code keeps it.
    const auto report = writer.addServer(server, "ignored", process, [&](const QString& line) {
        streamed << line;
        fs->createFile(kHome + "/.claude.json",
                       R"({"mcpServers": {"notes": {"url": "https://notes.example.com/mcp"}}})");
    });
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.lines,
              (QStringList{"Adding Notes to Claude Code…", "Added HTTP MCP server notes",
                           "For Claude Desktop’s Chat, add Notes under Settings → Connectors — "
                           "the Code tab already has it.",
                           "Sign in to Notes inside Claude or Codex, then restart it to finish."}));
    EXPECT_EQ(streamed, report.lines);
    fs->removeItem(kHome + "/.claude.json");

    // The tool refuses: the fix fails and the sign-in note is left out.
    process.answerOutput("/opt/homebrew/bin/claude",
                         MCPConfigWriter::claudeAddArguments(server.slug), "boom", 1);
    const auto refused = writer.addServer(server, std::nullopt, process);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.lines.last().startsWith("Sign in"));

    // The key the user typed, echoed by the tool in its address (encoded) or its own words,
    // is shown masked, streamed and reported alike.
    const QString key = "sk live/0123456789";
    const QString address = MCPConfigWriter::effectiveAddress(keyed(), key);
    process.answerOutput("/opt/homebrew/bin/claude", MCPConfigWriter::claudeAddArguments("search"),
                         "Added HTTP MCP server search with URL: " + address +
                             "\nwarning: key sk live/0123456789 is not verified",
                         1);
    streamed.clear();
    const auto echoed =
        writer.addServer(keyed(), key, process, [&](const QString& line) { streamed << line; });
    EXPECT_EQ(echoed.lines.mid(1, 2), (QStringList{"Added HTTP MCP server search with URL: "
                                                   "https://mcp.example.com/mcp?key=sk l…",
                                                   "warning: key sk l… is not verified"}));
    EXPECT_EQ(streamed, echoed.lines);
    // The key stands on no command line, which any user can see; the tool reads it.
    for (const auto& call : process.calls())
        for (const QString& argument : call.arguments)
            EXPECT_FALSE(argument.contains("0123456789")) << argument.toStdString();
    EXPECT_EQ(process.calls().last().input, MCPConfigWriter::claudeServerJSON(address));

    // A tool that cannot start is a failure too.
    FakeProcessRunner broken;
    const auto unstarted = writer.addServer(server, std::nullopt, broken);
    EXPECT_FALSE(unstarted.ok);
    EXPECT_TRUE(unstarted.lines[1].startsWith("Failed to start: "));

    // Claude Code's own local install, the `claude` of every terminal through its alias, is
    // the tool that is run, though the login shell's `command -v` cannot see it.
    auto local = std::make_shared<SandboxFileSystem>(kHome);
    local->createExecutable(kHome + "/.claude/local/claude");
    local->createFile(kHome + "/.zshrc", "alias claude='~/.claude/local/claude'\n");
    FakeProcessRunner aliased;
    aliased.answerOutput(kHome + "/.claude/local/claude",
                         MCPConfigWriter::claudeAddArguments(server.slug),
                         "Added HTTP MCP server notes");
    EXPECT_EQ(MCPConfigWriter(local, usualPlaces())
                  .addServer(server, std::nullopt, aliased)
                  .lines.value(1),
              "Added HTTP MCP server notes");

    // Every server offered is written for both agents and read back from each.
    auto both = std::make_shared<SandboxFileSystem>(kHome);
    both->createExecutable("/opt/homebrew/bin/claude");
    both->createFolder(kHome + "/.codex");
    const MCPConfigWriter toBoth{both, usualPlaces()};
    QJsonObject claudeHas;
    for (const MCPServer& offered : MCPServer::catalog()) {
        SCOPED_TRACE(offered.slug.toStdString());
        FakeProcessRunner tool;
        tool.answerOutput("/opt/homebrew/bin/claude",
                          MCPConfigWriter::claudeAddArguments(offered.slug), "Added");
        const auto added = toBoth.addServer(offered, "sk-0123", tool, [&](const QString&) {
            claudeHas.insert(
                offered.slug,
                QJsonObject{{"url", MCPConfigWriter::effectiveAddress(offered, "sk-0123")}});
            both->createFile(kHome + "/.claude.json",
                             QJsonDocument(QJsonObject{{"mcpServers", claudeHas}}).toJson());
        });
        EXPECT_TRUE(added.ok) << added.lines.join('\n').toStdString();
        EXPECT_TRUE(toBoth.isConfigured(offered.slug));
    }
}

TEST(MCPConfigWriterFix, WithoutTheToolOnlyNotesAreShown) {
    FakeProcessRunner process; // "command -v claude" cannot run: the tool is not there
    const MCPServer server = keyed();

    auto desktopOnly = std::make_shared<SandboxFileSystem>(kHome);
    desktopOnly->createFolder(kHome + "/Library/Application Support/Claude");
    const auto desktop =
        MCPConfigWriter(desktopOnly, usualPlaces()).addServer(server, "k", process);
    EXPECT_EQ(
        desktop,
        (WriterReport{{"For Claude Desktop’s Chat, add Web Search under Settings → Connectors."},
                      true}));

    auto claudeFolder = std::make_shared<SandboxFileSystem>(kHome);
    claudeFolder->createFolder(kHome + "/.claude");
    const auto none = MCPConfigWriter(claudeFolder, usualPlaces()).addServer(server, "k", process);
    EXPECT_EQ(none,
              (WriterReport{{"Claude Code CLI isn't on your PATH — skipping it for Web Search.",
                             "No AI agent is set up yet — nothing to configure Web Search for."},
                            true}));
    MCPConfigWriter untold{claudeFolder, usualPlaces()};
    untold.locations.unanswered = true; // the login shell did not answer
    EXPECT_EQ(untold.addServer(server, "k", process),
              (WriterReport{{"Nothing was changed: your login shell didn't answer in time, so "
                             "where Claude Code and Codex keep their files couldn't be told. "
                             "Reopen this app to ask your shell again."},
                            false}));
    // Read without the ~/.zshrc that runs `exec tmux`: its CODEX_HOME is unknown, not unset.
    untold.locations.unanswered = false;
    untold.locations.partial = true;
    const auto partial = untold.addServer(server, "k", process);
    EXPECT_FALSE(partial.ok);
    EXPECT_TRUE(partial.lines.value(0).startsWith("Nothing was changed: your ~/.zshrc starts"));

    // Found through the login shell; a template with an empty key gives the plain address.
    auto shellOnly = std::make_shared<SandboxFileSystem>(kHome);
    process.answerShell("command -v claude", "/Users/dev/.local/bin/claude");
    process.answerOutput("/Users/dev/.local/bin/claude",
                         MCPConfigWriter::claudeAddArguments("search"), "");
    MCPConfigWriter(shellOnly, usualPlaces()).addServer(server, QString(""), process);
    EXPECT_EQ(process.calls().last().executable, "/Users/dev/.local/bin/claude");
    EXPECT_EQ(process.calls().last().input,
              MCPConfigWriter::claudeServerJSON("https://mcp.example.com/mcp"));
}

TEST(MCPConfigWriterFix, AServerClaudeCodeAlreadyHasIsNotHandedToItAgain) {
    auto fs = std::make_shared<SandboxFileSystem>(kHome);
    fs->createExecutable("/opt/homebrew/bin/claude");
    fs->createFile(kHome + "/.claude.json", R"({"mcpServers": {"search": {"type": "http"}}})");
    fs->createFolder(kHome + "/.codex");
    FakeProcessRunner process; // what the real tool answers
    process.answerOutput("/opt/homebrew/bin/claude", MCPConfigWriter::claudeAddArguments("search"),
                         "MCP server search already exists in user config", 1);

    const auto report =
        MCPConfigWriter(fs, usualPlaces()).addServer(keyed(), std::nullopt, process);
    EXPECT_EQ(report, (WriterReport{{"Web Search is already in Claude Code — left as is.",
                                     "Added search to your Codex config."},
                                    true}));
    EXPECT_EQ(process.calls().size(), 0);
    // With a key, what each already had is not what was asked for: left as is, and said.
    EXPECT_EQ(MCPConfigWriter(fs, usualPlaces()).addServer(keyed(), "sk-0123", process),
              (WriterReport{{"Web Search is already in Claude Code — left as is.",
                             "search is already in your Codex config — left as is.",
                             "Web Search was already in Claude Code at another address — left as "
                             "is, without the key you gave.",
                             "search was already in your Codex config at another address — left "
                             "as is, without the key you gave."},
                            false}));
}

TEST(MCPConfigWriterFix, TheDesktopNoteSaysTheCodeTabHasItOnlyWhenItDoes) {
    auto fs = std::make_shared<SandboxFileSystem>(kHome);
    fs->createExecutable("/opt/homebrew/bin/claude");
    fs->createFolder(kHome + "/Library/Application Support/Claude");
    fs->createFolder(kHome + "/.claude.json"); // where the tool cannot save
    FakeProcessRunner process;
    const MCPConfigWriter writer{fs, usualPlaces()};
    process.answerOutput("/opt/homebrew/bin/claude", MCPConfigWriter::claudeAddArguments("search"),
                         "boom", 1);

    const auto failed = writer.addServer(keyed(), std::nullopt, process);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.lines.last(),
              "For Claude Desktop’s Chat, add Web Search under Settings → Connectors.");

    // The tool says it added the server, yet its settings file does not list it: the fix says
    // why and fails.
    process.answerOutput("/opt/homebrew/bin/claude", MCPConfigWriter::claudeAddArguments("search"),
                         "Added");
    EXPECT_EQ(writer.addServer(keyed(), std::nullopt, process),
              (WriterReport{{"Adding Web Search to Claude Code…", "Added",
                             "Claude Code didn't save Web Search: ~/.claude.json is a folder, not "
                             "a file.",
                             failed.lines.last()},
                            false}));
    fs->removeItem(kHome + "/.claude.json");
    // Saved without the key that was given: not what was asked for.
    EXPECT_EQ(writer.addServer(
                  keyed(), "sk-0123", process,
                  [&](const QString&) {
                      fs->createFile(
                          kHome + "/.claude.json",
                          R"({"mcpServers": {"search": {"url": "https://mcp.example.com/mcp"}}})");
                  }),
              (WriterReport{{"Adding Web Search to Claude Code…", "Added",
                             "Claude Code didn't save Web Search: ~/.claude.json lists it with "
                             "another address.",
                             failed.lines.last()},
                            false}));
    fs->removeItem(kHome + "/.claude.json");

    // Its file may grow well past what other files sensibly hold (its history), and is read.
    fs->createFile(kHome + "/.claude.json", R"({"mcpServers": {"search": {}}})" +
                                                QByteArray(FileSystemOperating::kReadLimit, ' '));
    const auto already = writer.addServer(keyed(), std::nullopt, process);
    EXPECT_TRUE(already.ok);
    EXPECT_EQ(already.lines.first(), "Web Search is already in Claude Code — left as is.");
    EXPECT_EQ(already.lines.last(), "For Claude Desktop’s Chat, add Web Search under Settings → "
                                    "Connectors — the Code tab already has it.");

    // Claude Code writes its file whatever its size: one too large to read back here is no
    // failure, and the fix says it was not checked.
    ASSERT_TRUE(QFile::resize(fs->hostPath(kHome + "/.claude.json"), (qint64(64) << 20) + 1));
    EXPECT_EQ(writer.addServer(keyed(), std::nullopt, process),
              (WriterReport{{"Adding Web Search to Claude Code…", "Added",
                             "Claude Code says it added Web Search; ~/.claude.json is larger than "
                             "64 MB, too large to read here, so that wasn't checked.",
                             already.lines.last()},
                            true}));
}

TEST(MCPConfigWriterFix, ACancelEndsTheLoginShellThatLooksForTheToolAndWritesNothing) {
    auto fs = std::make_shared<SandboxFileSystem>(kHome);
    fs->createFolder(kHome + "/.codex");
    FakeProcessRunner process; // the user's start-up files take their time
    FakeProcessRunner::Answer slow{
        ProcessResult{0, "/Users/dev/.local/bin/claude\n", {}}, {}, {}, {}};
    slow.delay = std::chrono::seconds(10);
    process.answer("/bin/zsh", {"-lc", "command -v claude"}, slow);
    CancellableProcess latch;
    latch.cancel();

    QElapsedTimer clock;
    clock.start();
    const auto report =
        MCPConfigWriter(fs, usualPlaces()).addServer(keyed(), std::nullopt, process, {}, &latch);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(process.shellScripts(), QStringList{"command -v claude"}) << "the tool never runs";
    EXPECT_FALSE(report.ok || fs->fileExists(kHome + "/.codex/config.toml"));
}
