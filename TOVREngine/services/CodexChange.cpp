#include "services/CodexChange.h"

#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/PrivateFiles.h"
#include "services/CodexConfig.h"

#include <QStringDecoder>

namespace tovr {

namespace {

// The text exactly as the bytes hold it, a leading byte order mark included, so that what is
// written back starts with the user's bytes unchanged.
QString utf8Text(const QByteArray& data) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(data);
}

using CodexResult = MCPConfigWriter::CodexResult;

CodexResult cannotRead(const QString& description) {
    return {{QStringLiteral("Couldn't read your Codex config: ") + description}, false, true};
}

CodexResult cannotWrite(const QString& description) {
    return {{QStringLiteral("Couldn't write your Codex config: ") + description}, false, true};
}

} // namespace

QString codexConfigPath(const QString& codexDir) {
    return codexDir + QStringLiteral("/config.toml");
}

// The server's table appended, so the user's comments and layout stay as they are.
std::variant<CodexChange, CodexResult> codexAppend(const QByteArray& data, const QString& slug,
                                                   const QString& address) {
    const QString old = utf8Text(data);
    const QString separator = old.isEmpty()         ? QString()
                              : old.endsWith(u'\n') ? QStringLiteral("\n")
                                                    : QStringLiteral("\n\n");
    QByteArray bytes = (old + separator + MCPConfigWriter::codexTable(slug, address)).toUtf8();
    // A value already under that name (a string, an array) would make the new table a
    // duplicate key, and Codex would not start: what replaces the file must read back.
    const CodexConfig result = CodexConfig::parse(bytes);
    if (!result.isValid())
        return cannotWrite(QStringLiteral("with ") + slug +
                           QStringLiteral(" added it would not be valid: ") + result.error());
    if (result.serverURL(slug) != address)
        return cannotWrite(QStringLiteral("with ") + slug +
                           QStringLiteral(" added it would not hold its address."));
    return CodexChange{bytes,
                       QStringLiteral("Added ") + slug + QStringLiteral(" to your Codex config.")};
}

// What the config read as `data` becomes with the server, or the result when nothing is
// written.
std::variant<CodexChange, CodexResult> codexChange(const QByteArray& data, const QString& slug,
                                                   const QString& address, const QString& shown) {
    // Codex refuses to start on a config it cannot parse, so one we cannot read is left
    // exactly as it is.
    const CodexConfig config = CodexConfig::parse(data);
    if (!config.isValid())
        return cannotRead(config.error());
    // Turned off, Codex lists it and never starts it: the user picked it, so it is turned on.
    if (config.hasServer(slug) && config.isTurnedOff(slug)) {
        // One that leads elsewhere is someone's other server, and turned on it would not hold
        // the key just typed: it stays as it is.
        if (config.serverURL(slug) != address)
            return CodexResult{{slug +
                                QStringLiteral(" is in your Codex config but turned off, "
                                               "with another address — left as is, not "
                                               "turned on. To use this one, remove its "
                                               "table from ") +
                                shown + QStringLiteral(" and run this again.")},
                               false,
                               true};
        const std::optional<QByteArray> turnedOn = CodexConfig::withServerTurnedOn(data, slug);
        if (!turnedOn)
            return cannotWrite(slug + QStringLiteral(" is there but turned off, and turning it "
                                                     "on would change more than its enabled "
                                                     "setting."));
        return CodexChange{*turnedOn, slug + QStringLiteral(" was in your Codex config but "
                                                            "turned off — turned it on.")};
    }
    if (config.hasServer(slug))
        return CodexResult{
            {slug + QStringLiteral(" is already in your Codex config — left as is.")}, true, true};
    // A table for it with no address (only its env, say) Codex refuses already; ours would
    // merge into it and still not load, so it is left for the user to finish.
    if (config.hasTable(slug))
        return cannotWrite(QStringLiteral("it has a table for ") + slug +
                           QStringLiteral(" without an address."));
    return codexAppend(data, slug, address);
}

// One read, change and write of the config in `dir`. Absent when another program changed the
// file since the read and `mayRetry`: the next attempt starts from what is there now.
std::optional<CodexResult> codexAttempt(FileSystemOperating& fs, const QString& dir,
                                        const QString& slug, const QString& address,
                                        bool mayRetry) {
    const QString path = codexConfigPath(dir);
    std::optional<QByteArray> read; // absent: no config yet
    try {
        if (fs.fileExists(path))
            read = fs.readData(path);
    } catch (const Error& e) {
        return cannotRead(e.description());
    }
    const QByteArray data = read.value_or(QByteArray());
    const auto change = codexChange(data, slug, address, shownFromHome(fs, path));
    if (const auto* result = std::get_if<CodexResult>(&change))
        return *result;
    const auto& [bytes, done] = std::get<CodexChange>(change);

    // The config holds keys. Where another user can change the folder, they can read what
    // we write or plant a link that leads the write into one of the user's own files.
    if (const auto shared = fs.folderOthersCanChange(path))
        return cannotWrite(QStringLiteral("other users of this Mac can change ") + *shared +
                           QStringLiteral(", so a file holding your keys is not written there. "
                                          "Use a folder that only you can change."));
    try {
        fs.createDirectory(dir, true);
        // No config changes without its backup. The new table may carry an API key in its
        // address.
        if (data.isEmpty())
            replaceIfUnchanged(fs, path, bytes, 0600, read);
        else
            writeWithBackup(fs, path, bytes, 0600, backupPathFor(fs, path, data), data,
                            backupModeOf(fs, path));
    } catch (const SystemError& e) {
        if (mayRetry && ChangedMeanwhile::is(e))
            return std::nullopt;
        return cannotWrite(e.description());
    } catch (const Error& e) {
        return cannotWrite(e.description());
    }
    return CodexResult{{done}, true, true};
}

} // namespace tovr
