#pragma once

#include "model/catalogues/MCPServer.h"
#include "platform/CancellableProcess.h"
#include "platform/FileSystemOperating.h"
#include "platform/ProcessRunning.h"
#include "platform/ToolLocations.h"
#include "services/CodexConfig.h"
#include "services/WriterReport.h"

#include <memory>
#include <optional>
#include <utility>

namespace tovr {

// Registers remote MCP servers with the AI agents on the Mac: Claude Code through its own
// command-line tool, Codex by appending a table to its config.toml, which is read and checked
// with a TOML parser. Keeps no state; every call reads the configuration files afresh.
struct MCPConfigWriter {
    MCPConfigWriter(std::shared_ptr<FileSystemOperating> fs, ToolLocations locations)
        : fs(std::move(fs)), locations(std::move(locations)) {}

    std::shared_ptr<FileSystemOperating> fs;
    ToolLocations locations; // where Codex's and Claude Code's files are

    struct CodexResult {
        QStringList lines; // what happened, for the log (often none)
        bool succeeded = true;
        bool codexPresent = false;
        bool operator==(const CodexResult&) const = default;
    };

    // The whole fix for one server: Claude Code, Codex, then the Claude Desktop note. Each
    // line goes to `onLine` as it comes (the report holds them too); `ok` is the exit code
    // 0 case. Cancelling `latch` terminates the search for the Claude Code tool and the tool.
    // Blocks; never throws.
    WriterReport addServer(const MCPServer& server, const std::optional<QString>& apiKey,
                           ProcessRunning& process, const LineSink& onLine = {},
                           CancellableProcess* latch = nullptr) const;

    // Registered in every agent configuration that exists, and at least one exists.
    bool isConfigured(const QString& slug) const;
    // An agent addServer would reach: Claude Code (`claudeOnPath`: found on the login shell's
    // PATH), Codex or Claude Desktop. Reads files only.
    bool reachesAnAgent(bool claudeOnPath) const;
    // Appends the server's table to the Codex configuration when Codex is present; a config
    // that does not parse, or would not parse with the table, is left as it is.
    CodexResult addToCodex(const QString& slug, const QString& address) const;
    // Claude Desktop's support folder; only its existence is read.
    QString claudeDesktopSupportDir() const;

    // The arguments of Claude Code's tool that register the server `slug`, read from its
    // standard input: the address may hold the user's key, and a command line is there for
    // any user of the Mac to see. The tool is started itself, not through the user's
    // start-up files, so that no `read` in them takes what is meant for it.
    static QStringList claudeAddArguments(const QString& slug);
    // What that command reads: the server over HTTP at `address`, as JSON.
    static QByteArray claudeServerJSON(const QString& address);
    // The server's address with the user's key, percent-encoded, put into its template;
    // the plain address without a template or a key.
    static QString effectiveAddress(const MCPServer& server, const std::optional<QString>& apiKey);
    // `text` with the user's key, as typed and as it stands in the address, shown as its
    // first four characters and "…" (only "…" for a short key): the field that took it hides
    // it, and so does every line the fix shows.
    static QString withKeyMasked(const QString& text, const std::optional<QString>& apiKey);
    // The Codex table for a server: header and url line, each ended by a line feed.
    static QString codexTable(const QString& slug, const QString& address);
    // `value` as a TOML basic string, quotes included.
    static QString tomlString(const QString& value);

private:
    // Codex's folder or its program exists.
    bool codexPresent() const;
    // The file Claude Code keeps its servers in.
    QString claudeSettingsFile() const;
    // Why Claude Code's settings file does not register the server, or nothing when it does.
    // `tooLarge`, when given, tells a file too large to read here, whose answer is unknown.
    // With an `address`, the server must be registered at that address.
    std::optional<QString> whyClaudeCodeLacks(const QString& slug, bool* tooLarge = nullptr,
                                              const QString& address = {}) const;
    bool claudeCodeHolds(const QString& slug) const;
    // Codex's config.toml, where it is there and parses.
    std::optional<CodexConfig> codexConfig() const;
    // Codex's config.toml parses and has the server's table.
    bool codexConfigHolds(const QString& slug) const;
    // The address Codex's config gives the server, when it parses and gives one.
    std::optional<QString> codexServerURL(const QString& slug) const;
    // The `claude` a terminal runs, as a full path: Claude Code's local install that its
    // alias names, one in Homebrew's folders, else the one the login shell finds; absent
    // when there is none.
    std::optional<QString> claudeTool(ProcessRunning& process, CancellableProcess* latch) const;
    // What adding a server to Claude Code came to: whether its tool or its file was reached,
    // and whether the server is there now.
    struct ClaudeCodeResult {
        bool reached = false;
        bool holds = false;
        bool failed = false;
    };
    ClaudeCodeResult addToClaudeCode(const MCPServer& server, const QString& address,
                                     ProcessRunning& process, CancellableProcess* latch,
                                     WriterLog& log) const;
};

} // namespace tovr
