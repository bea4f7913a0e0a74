#include "services/MCPConfigWriter.h"

#include "platform/ClaudeLocalInstall.h"
#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/PrivateFiles.h"
#include "platform/ShellRunner.h"
#include "platform/StreamedChild.h"
#include "services/CodexChange.h"
#include "services/CodexConfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>

namespace tovr {

namespace {

// Claude Code keeps every project's history in its configuration: tens of megabytes happen.
constexpr qint64 kClaudeConfigLimit = qint64(64) << 20;

bool anyExists(const FileSystemOperating& fs, std::initializer_list<const char*> paths) {
    for (const char* path : paths)
        if (fs.fileExists(QString::fromUtf8(path)))
            return true;
    return false;
}

// A slug that is a TOML bare key is written as it is; anything else as a quoted key, so a
// stray character cannot open a table of its own.
QString tomlKey(const QString& key) {
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return bare.match(key).hasMatch() ? key : MCPConfigWriter::tomlString(key);
}

WriterReport masked(WriterReport report, const std::optional<QString>& apiKey) {
    for (QString& line : report.lines)
        line = MCPConfigWriter::withKeyMasked(line, apiKey);
    return report;
}

} // namespace

QString MCPConfigWriter::tomlString(const QString& value) {
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\b':
            out += QStringLiteral("\\b");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\f':
            out += QStringLiteral("\\f");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

QString MCPConfigWriter::codexTable(const QString& slug, const QString& address) {
    return QStringLiteral("[mcp_servers.") + tomlKey(slug) + QStringLiteral("]\nurl = ") +
           tomlString(address) + u'\n';
}

QStringList MCPConfigWriter::claudeAddArguments(const QString& slug) {
    return {QStringLiteral("mcp"),
            QStringLiteral("add-json"),
            QStringLiteral("-s"),
            QStringLiteral("user"),
            slug,
            QStringLiteral("-")};
}

QByteArray MCPConfigWriter::claudeServerJSON(const QString& address) {
    return QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("http")},
                                     {QStringLiteral("url"), address}})
        .toJson(QJsonDocument::Compact);
}

QString MCPConfigWriter::effectiveAddress(const MCPServer& server,
                                          const std::optional<QString>& apiKey) {
    const auto* keyless = server.connection.as<MCPServer::Connection::KeylessOptionalKey>();
    if (!keyless || !keyless->keyURLTemplate || !apiKey || apiKey->isEmpty())
        return server.url;
    // Encoded, a key holding "&", "#" or a line break stays one query value.
    QString address = *keyless->keyURLTemplate;
    address.replace(QStringLiteral("{key}"), QString::fromLatin1(QUrl::toPercentEncoding(*apiKey)));
    return address;
}

QString MCPConfigWriter::withKeyMasked(const QString& text, const std::optional<QString>& apiKey) {
    if (!apiKey || apiKey->isEmpty())
        return text;
    const QString shown = (apiKey->size() > 8 ? apiKey->left(4) : QString()) + u'\u2026';
    QString masked = text;
    // Where it stands on its own, as in an address: a short key inside a word of a sentence
    // leaves the word alone.
    for (const QString& form : {QString::fromLatin1(QUrl::toPercentEncoding(*apiKey)), *apiKey}) {
        const QRegularExpression alone(QStringLiteral("(?<![A-Za-z0-9])") +
                                       QRegularExpression::escape(form) +
                                       QStringLiteral("(?![A-Za-z0-9])"));
        QString out;
        qsizetype from = 0;
        for (auto it = alone.globalMatch(masked); it.hasNext();) {
            const auto match = it.next();
            out += masked.mid(from, match.capturedStart() - from) + shown;
            from = match.capturedEnd();
        }
        masked = out + masked.mid(from);
    }
    return masked;
}

QString MCPConfigWriter::claudeDesktopSupportDir() const {
    QString support;
    try {
        support = fs->applicationSupportDirectory(false);
    } catch (const Error&) {
        support = fs->homeDirectory() + QStringLiteral("/Library/Application Support");
    }
    return support + QStringLiteral("/Claude");
}

bool MCPConfigWriter::codexPresent() const {
    return fs->fileExists(locations.codexHome(fs->homeDirectory())) ||
           anyExists(*fs, {"/opt/homebrew/bin/codex", "/usr/local/bin/codex"});
}

QString MCPConfigWriter::claudeSettingsFile() const {
    const QString home = fs->homeDirectory();
    // An older Claude Code kept its settings in .config.json in its folder; where that file is,
    // the tool still uses it.
    const QString older = locations.claudeConfigDir(home) + QStringLiteral("/.config.json");
    return fs->fileExists(older) ? older : locations.claudeJson(home);
}

std::optional<QString> MCPConfigWriter::whyClaudeCodeLacks(const QString& slug, bool* tooLarge,
                                                           const QString& address) const {
    const QString file = claudeSettingsFile();
    const QString shown = shownFromHome(*fs, file);
    bool folder = false;
    if (!fs->fileExists(file, &folder))
        return shown + QStringLiteral(" isn't there");
    if (folder)
        return shown + QStringLiteral(" is a folder, not a file");
    QJsonDocument doc;
    try {
        doc = QJsonDocument::fromJson(fs->readDataAtMost(file, kClaudeConfigLimit));
    } catch (const SystemError& e) {
        if (tooLarge)
            *tooLarge = e.code() == EFBIG;
        return shown + QStringLiteral(" can't be read: ") + e.description();
    } catch (const Error& e) {
        return shown + QStringLiteral(" can't be read: ") + e.description();
    }
    const QJsonValue servers = doc.object().value(QStringLiteral("mcpServers"));
    if (!doc.isObject() || !servers.isObject() || !servers.toObject().contains(slug))
        return shown + QStringLiteral(" doesn't list it");
    // The key is in the address: one listed with another address is not what was given.
    const QJsonValue url = servers.toObject().value(slug).toObject().value(QStringLiteral("url"));
    if (!address.isEmpty() && url.toString() != address)
        return shown + QStringLiteral(" lists it with another address");
    return std::nullopt;
}

bool MCPConfigWriter::claudeCodeHolds(const QString& slug) const {
    return !whyClaudeCodeLacks(slug);
}

std::optional<CodexConfig> MCPConfigWriter::codexConfig() const {
    const QString path = codexConfigPath(locations.codexHome(fs->homeDirectory()));
    try {
        if (fs->fileExists(path))
            return CodexConfig::parse(fs->readData(path));
    } catch (const Error&) {
    }
    return std::nullopt;
}

std::optional<QString> MCPConfigWriter::codexServerURL(const QString& slug) const {
    const auto config = codexConfig();
    return config ? config->serverURL(slug) : std::nullopt;
}

bool MCPConfigWriter::codexConfigHolds(const QString& slug) const {
    const auto config = codexConfig();
    return config && config->hasServer(slug) && !config->isTurnedOff(slug);
}

MCPConfigWriter::CodexResult MCPConfigWriter::addToCodex(const QString& slug,
                                                         const QString& address) const {
    if (!codexPresent())
        return {{}, true, false};
    const QString dir = locations.codexHome(fs->homeDirectory());
    for (int attempt = 1;; ++attempt)
        if (auto result = codexAttempt(*fs, dir, slug, address, attempt < kWriteAttempts)) {
            if (attempt > 1 && result->succeeded)
                result->lines << keptAnotherChange(*fs, codexConfigPath(dir));
            return *result;
        }
}

bool MCPConfigWriter::isConfigured(const QString& slug) const {
    int examined = 0;
    int holding = 0;
    if (fs->fileExists(claudeSettingsFile())) {
        ++examined;
        holding += claudeCodeHolds(slug);
    }
    // Codex counts once it is there, config or not: it has the server only in its config.
    if (codexPresent()) {
        ++examined;
        holding += codexConfigHolds(slug);
    }
    return examined > 0 && holding == examined;
}

bool MCPConfigWriter::reachesAnAgent(bool claudeOnPath) const {
    return claudeOnPath || anyExists(*fs, {"/opt/homebrew/bin/claude", "/usr/local/bin/claude"}) ||
           codexPresent() || isFolder(*fs, claudeDesktopSupportDir());
}

std::optional<QString> MCPConfigWriter::claudeTool(ProcessRunning& process,
                                                   CancellableProcess* latch) const {
    if (const auto local = aliasedLocalClaude(*fs, locations))
        return local;
    for (const char* path : {"/opt/homebrew/bin/claude", "/usr/local/bin/claude"})
        if (fs->fileExists(QLatin1String(path)))
            return QString::fromLatin1(path);
    try {
        // A login shell takes as long as the user's start-up files: a cancel ends it. Only
        // a path can be started without it; an alias or a function cannot.
        const ProcessResult found =
            runInLoginShell(process, QStringLiteral("command -v claude"), latch);
        const QString path = found.stdout_.trimmed();
        if (found.exitCode == 0 && path.startsWith(u'/') && !path.contains(u'\n'))
            return path;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

MCPConfigWriter::ClaudeCodeResult MCPConfigWriter::addToClaudeCode(const MCPServer& server,
                                                                   const QString& address,
                                                                   ProcessRunning& process,
                                                                   CancellableProcess* latch,
                                                                   WriterLog& log) const {
    const QString name = server.displayName;
    // Claude Code's tool refuses a name it already has, and the whole fix would fail.
    const bool claudeHas = claudeCodeHolds(server.slug);
    const auto claude = claudeHas ? std::nullopt : claudeTool(process, latch);
    const bool tool = claude.has_value();
    qint32 toolExit = 0;
    if (claudeHas) {
        log.add(name + QStringLiteral(" is already in Claude Code — left as is."));
    } else if (tool) {
        log.add(QStringLiteral("Adding ") + name + QStringLiteral(" to Claude Code…"));
        // Started itself, with the login shell's environment: the server's JSON reaches the
        // tool alone.
        const auto run = StreamedChild::run(
            process, *claude, claudeAddArguments(server.slug), std::nullopt, latch,
            [&](const QString& line) { log.add(line); }, claudeServerJSON(address));
        if (run.startFailure)
            log.add(QStringLiteral("Failed to start: ") + *run.startFailure);
        toolExit = run.exitCode;
        // The tool can say it added the server and still have written nothing (its file a
        // folder, say): only its file tells.
        bool unchecked = false;
        const auto lacking =
            toolExit == 0 ? whyClaudeCodeLacks(server.slug, &unchecked, address) : std::nullopt;
        if (unchecked) {
            // Claude Code writes its file whatever its size; what is too large to read here
            // is not taken for a failure.
            log.add(QStringLiteral("Claude Code says it added ") + name + QStringLiteral("; ") +
                    shownFromHome(*fs, claudeSettingsFile()) +
                    QStringLiteral(" is larger than %1 MB, too large to read here, so that "
                                   "wasn't checked.")
                        .arg(kClaudeConfigLimit >> 20));
        } else if (lacking) {
            log.add(QStringLiteral("Claude Code didn't save ") + name + QStringLiteral(": ") +
                    *lacking + u'.');
            toolExit = 1;
        }
    } else if (fs->fileExists(locations.claudeConfigDir(fs->homeDirectory()))) {
        log.add(QStringLiteral("Claude Code CLI isn't on your PATH — skipping it for ") + name +
                u'.');
    }
    return {claudeHas || tool, claudeHas || (tool && toolExit == 0), tool && toolExit != 0};
}

WriterReport MCPConfigWriter::addServer(const MCPServer& server,
                                        const std::optional<QString>& apiKey,
                                        ProcessRunning& process, const LineSink& onLine,
                                        CancellableProcess* latch) const {
    // The tool echoes the address it was given, and an error may quote it: no line shows
    // the key.
    WriterLog log([&](const QString& line) {
        if (onLine)
            onLine(withKeyMasked(line, apiKey));
    });
    if (const QString untold = locations.untoldFolders(); !untold.isEmpty()) {
        log.add(untold);
        log.fail();
        return log.report();
    }
    const QString name = server.displayName;
    const QString address = effectiveAddress(server, apiKey);
    const bool desktop = isFolder(*fs, claudeDesktopSupportDir());

    const ClaudeCodeResult claude = addToClaudeCode(server, address, process, latch, log);
    // The user canceled the fix: nothing more of it is written.
    if (latch && latch->isCanceled()) {
        log.fail();
        return masked(log.report(), apiKey);
    }
    const bool claudeReached = claude.reached;
    const bool claudeCodeHasIt = claude.holds;

    const CodexResult codex = addToCodex(server.slug, address);
    for (const auto& line : codex.lines)
        log.add(line);

    if (!claudeReached && !codex.codexPresent && !desktop) {
        log.add(QStringLiteral("No AI agent is set up yet — nothing to configure ") + name +
                QStringLiteral(" for."));
        return masked(log.report(), apiKey);
    }
    if (desktop)
        log.add(QStringLiteral("For Claude Desktop’s Chat, add ") + name +
                QStringLiteral(" under Settings → Connectors") +
                (claudeCodeHasIt ? QStringLiteral(" — the Code tab already has it.")
                                 : QStringLiteral(".")));

    // A key reaches each agent as given: one that already had the server at another address
    // was left as it was, without the key.
    bool keyLeftOut = false;
    if (address != server.url) {
        bool tooLarge = false;
        if (claude.holds && whyClaudeCodeLacks(server.slug, &tooLarge, address) && !tooLarge) {
            log.add(name + QStringLiteral(" was already in Claude Code at another address — left "
                                          "as is, without the key you gave."));
            keyLeftOut = true;
        }
        if (codex.codexPresent && codex.succeeded && codexServerURL(server.slug) != address) {
            log.add(server.slug + QStringLiteral(" was already in your Codex config at another "
                                                 "address — left as is, without the key you "
                                                 "gave."));
            keyLeftOut = true;
        }
    }
    if (claudeReached || codex.codexPresent) {
        const bool failed = claude.failed || (codex.codexPresent && !codex.succeeded) || keyLeftOut;
        if (failed)
            log.fail();
        else if (server.connection.as<MCPServer::Connection::OAuth>())
            log.add(QStringLiteral("Sign in to ") + name +
                    QStringLiteral(" inside Claude or Codex, then restart it to finish."));
    }
    return masked(log.report(), apiKey);
}

} // namespace tovr
