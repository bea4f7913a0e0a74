#pragma once

#include "platform/FileSystemOperating.h"
#include "services/MCPConfigWriter.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace tovr {

// How the MCP writer changes Codex's config.toml: read, changed and written back in one
// attempt, the user's own text kept as it was.

// What replaces the config, and the sentence that says what changed.
struct CodexChange {
    QByteArray bytes;
    QString done;
};

// The config file in Codex's folder `codexDir`.
QString codexConfigPath(const QString& codexDir);

// The server's table appended, so the user's comments and layout stay as they are.
std::variant<CodexChange, MCPConfigWriter::CodexResult>
codexAppend(const QByteArray& data, const QString& slug, const QString& address);

// What the config read as `data` becomes with the server, or the result when nothing is
// written.
std::variant<CodexChange, MCPConfigWriter::CodexResult> codexChange(const QByteArray& data,
                                                                    const QString& slug,
                                                                    const QString& address,
                                                                    const QString& shown);

// One read, change and write of the config in `dir`. Absent when another program changed the
// file since the read and `mayRetry`: the next attempt starts from what is there now.
std::optional<MCPConfigWriter::CodexResult> codexAttempt(FileSystemOperating& fs,
                                                         const QString& dir, const QString& slug,
                                                         const QString& address, bool mayRetry);

} // namespace tovr
