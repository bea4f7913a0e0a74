#include "platform/LiveProcessRunner.h"
#include "services/MCPConfigWriter.h"
#include "services/StreamedLoginShell.h"
#include "support/SandboxFileSystem.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

// Codex itself loads the config the writer leaves, whichever way the user spelled the table
// before. Runs only where the Codex CLI is on the PATH; it reads the config and goes nowhere.
TEST(MCPConfigWriterCodexCli, CodexLoadsWhatTheWriterLeaves) {
    const QString codex = QStandardPaths::findExecutable("codex");
    if (codex.isEmpty())
        GTEST_SKIP() << "the Codex CLI is not installed";

    const QString home = "/Users/dev";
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

        const ProcessResult result = LiveProcessRunner().run(
            codex, {"mcp", "get", "exa", "--json"},
            ProcessEnvironment{{"PATH", qEnvironmentVariable("PATH")},
                               {"HOME", fs->hostPath(home)},
                               {"CODEX_HOME", fs->hostPath(home + "/.codex")}});
        ASSERT_EQ(result.exitCode, 0) << theirs.constData() << result.stderr_.toStdString();
        const QJsonObject server = QJsonDocument::fromJson(result.stdout_.toUtf8()).object();
        EXPECT_EQ(server["transport"].toObject()["url"].toString(), url) << theirs.constData();
        EXPECT_TRUE(server["enabled"].toBool()) << result.stdout_.toStdString();
    }
}

// Claude Code itself takes the server from its standard input and saves it with the user's
// key, which stood on no command line. Runs only where the Claude Code CLI is on the PATH;
// its settings go to a folder of the test's.
TEST(MCPConfigWriterCodexCli, ClaudeCodeTakesTheServerFromItsInput) {
    const QString claude = QStandardPaths::findExecutable("claude");
    if (claude.isEmpty())
        GTEST_SKIP() << "the Claude Code CLI is not installed";

    auto fs = std::make_shared<SandboxFileSystem>("/Users/dev");
    const QString home = fs->hostPath("/Users/dev");
    const QString address = "https://mcp.exa.ai/mcp?exaApiKey=sk-secret%22%27";
    const QString command = "export PATH='" + QFileInfo(claude).path() + "':\"$PATH\" HOME='" +
                            home + "' CLAUDE_CONFIG_DIR='" + home + "/.claude'; " +
                            MCPConfigWriter::claudeAddCommand("exa");
    QStringList lines;
    LiveProcessRunner process;
    EXPECT_EQ(runStreamedLoginShell(
                  process, command, [&](const QString& line) { lines << line; }, nullptr,
                  MCPConfigWriter::claudeServerJSON(address)),
              0)
        << lines.join('\n').toStdString();
    const QJsonObject saved =
        QJsonDocument::fromJson(fs->contents("/Users/dev/.claude/.claude.json"))
            .object()["mcpServers"]
            .toObject()["exa"]
            .toObject();
    EXPECT_EQ(saved, (QJsonObject{{"type", "http"}, {"url", address}}));
    EXPECT_FALSE(command.contains("sk-secret"));
}
