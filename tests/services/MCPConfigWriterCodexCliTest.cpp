/*
 * Checks real command-line tools against what MCPConfigWriter writes, skipping any tool that is
 * not installed. The Codex test puts each earlier config into a SandboxFileSystem, has the writer
 * add exa, then asks `codex mcp get` for the server as JSON with HOME and CODEX_HOME pointed at
 * the sandbox's host folders. The Claude test builds a LiveHome whose bin folder holds either a
 * small sh script or a link to the installed claude, adds noisy, input-reading start-up files, and
 * checks what lands in ~/.claude.json.
 */
#include "LiveHome.h"
#include "platform/LiveProcessRunner.h"
#include "services/MCPConfigWriter.h"
#include "support/SandboxFileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <iostream>

using namespace tovr;
using namespace tovr::test;

// Codex itself loads the config the writer leaves, whichever way the user spelled the table
// before. Runs only where the Codex CLI is on the PATH; it reads the config and goes nowhere.
TEST(MCPConfigWriterCodexCli, CodexLoadsWhatTheWriterLeaves) {
    const QString codex = QStandardPaths::findExecutable("codex");
    if (codex.isEmpty())
        GTEST_SKIP() << "the Codex CLI is not installed";

    const QString home = "/Users/dev";
    // The key is percent-encoded quote, backslash and newline, so the address carries characters
    // that would break a TOML string if copied raw.
    const QString address = "https://mcp.exa.ai/mcp?key=a%22b%5Cc%0A";
    const std::pair<QByteArray, QString> configs[] = {
        {"", address},
        {"# [mcp_servers.exa]\nmodel = \"o4\"", address},
        {"[mcp_servers]\nexa = { url = \"https://old\" }\n", "https://old"},
        {"mcp_servers.exa.url = \"https://old\"\n", "https://old"},
        {"[mcp_servers.'exa']\nurl = \"https://old\"\n", "https://old"},
        {"[ mcp_servers.exa ]\nurl = \"https://old\"\n", "https://old"},
        {"[mcp_servers]\nexa = {\n  url = \"https://old\",\n}\n", "https://old"},
        {"model = \"\\e[1m\"\n[mcp_servers.\"\\x65xa\"]\nurl = \"https://old\"\n", "https://old"},
        {"[mcp_servers.exa]\nurl = \"" + address.toUtf8() + "\"\nenabled = false\n", address},
    };
    for (const auto& [theirs, url] : configs) {
        auto fs = std::make_shared<SandboxFileSystem>(home);
        fs->createFile(home + "/.codex/config.toml", theirs);
        ASSERT_TRUE(MCPConfigWriter(fs, usualPlaces()).addToCodex("exa", address).succeeded);

        // Only PATH, HOME and CODEX_HOME are passed, so codex reads the sandbox's config and not
        // the user's.
        const ProcessResult result = LiveProcessRunner().run(
            codex, {"mcp", "get", "exa", "--json"},
            ProcessEnvironment{{"PATH", qEnvironmentVariable("PATH")},
                               {"HOME", fs->hostPath(home)},
                               {"CODEX_HOME", fs->hostPath(home + "/.codex")}});
        ASSERT_EQ(result.exitCode, 0) << theirs.constData() << result.stderr_.toStdString();
        const QJsonObject server = QJsonDocument::fromJson(result.stdout_.toUtf8()).object();
        EXPECT_EQ(server["transport"].toObject()["url"].toString(), url) << theirs.constData();
        // This must hold for the last row too, where the writer turns the server on.
        EXPECT_TRUE(server["enabled"].toBool()) << result.stdout_.toStdString();
    }
}

// Claude Code's tool takes the server from its own standard input, which a `read` in
// ~/.zprofile must not take first, and the tool's path is what the login shell finds, not
// what ~/.zprofile prints. Real zsh; the tool is a stand-in, and Claude Code's own CLI where
// it is installed.
TEST(MCPConfigWriterCodexCli, ClaudeCodeTakesTheServerFromItsInput) {
    if (!QFile::exists("/bin/zsh"))
        GTEST_SKIP() << "zsh is not installed";
    const QString real = QStandardPaths::findExecutable("claude");
    if (real.isEmpty())
        std::cerr << "Claude Code's own CLI is not installed: only the stand-in is tried\n";
    // The script fails when stdin is empty, so a `read` that took the input shows up. `$5` is the
    // slug: the fifth argument after mcp, add-json, -s and user.
    const QByteArray standIn =
        "#!/bin/sh\njson=$(cat)\n"
        "[ -n \"$json\" ] || { echo 'There is no JSON on stdin'; exit 1; }\n"
        "printf '{\"mcpServers\":{\"%s\":%s}}' \"$5\" \"$json\" > \"$HOME/.claude.json\"\n"
        "echo \"Added HTTP MCP server $5 to user config\"\n";
    for (const bool own : {false, true}) {
        if (own && real.isEmpty())
            continue;
        SCOPED_TRACE(own ? "Claude Code's own CLI" : "a stand-in");
        LiveHome home;
        QDir(home.path()).mkpath("bin");
        if (own)
            QFile::link(real, home.file("bin/claude"));
        else
            home.put("bin/claude", standIn);
        // Owner-only read, write and execute, so that the script written by put can run.
        QFile::setPermissions(home.file("bin/claude"), QFileDevice::ReadOwner |
                                                           QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner);
        // The `read` would swallow the tool's input if stdin reached the profile. The printed line
        // is output the writer must not take for the tool's path. The export puts home's bin
        // first.
        home.put(".zprofile", "read -r answer\nprint 'Agent pid 6237'\n"
                              "export PATH=\"$HOME/bin:$PATH\"\n");
        // Adds output after the command's own, on the way out of the login shell.
        home.put(".zlogout", "print 'Bye'\n");
        LiveProcessRunner process;
        const MCPServer exa{"exa",      "Exa",        "https://mcp.exa.ai/mcp",
                            "Searches", std::nullopt, MCPServer::Connection::oauth()};
        const WriterReport report =
            MCPConfigWriter(home.fs(), ToolLocations{}).addServer(exa, std::nullopt, process);
        EXPECT_TRUE(report.ok) << report.lines.join('\n').toStdString();
        const QJsonObject saved = QJsonDocument::fromJson(home.read(".claude.json"))
                                      .object()["mcpServers"]
                                      .toObject()["exa"]
                                      .toObject();
        // The saved entry must equal exactly the JSON handed to the tool: type http and the plain
        // url, since no key was given.
        EXPECT_EQ(saved, (QJsonObject{{"type", "http"}, {"url", "https://mcp.exa.ai/mcp"}}));
    }
}
