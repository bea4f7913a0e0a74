/*
 * Gathers what Java is installed by running four probes at once: `which java`, `java_home -V`, a
 * listing of the system JVM folder, and a login shell echoing JAVA_HOME. Each probe catches Error
 * itself and yields empty or absent, so one failure does not lose the others. collect gives each
 * child-running probe its own latch and then merges the results. The installed JDKs are the
 * locator's entries followed by folder entries the locator did not list, each read from its
 * release file or, failing that, its Info.plist.
 */
#include "platform/Probes.h"

#include "platform/Concurrently.h"
#include "platform/Error.h"
#include "platform/JdkReleaseFileReader.h"
#include "platform/LineSplitter.h"
#include "platform/PropertyList.h"
#include "platform/TextTrimming.h"

#include <QRegularExpression>
#include <QSet>

namespace tovr {

namespace {

// Ends in a slash, so it serves both to build entry paths and to tell which locator paths lie
// inside the folder.
const QString kFolderPrefix = QStringLiteral("/Library/Java/JavaVirtualMachines/");

} // namespace

QList<JDKInfo> Probes::parseJavaHomeListing(const QString& text) {
    // Matches indented lines such as `    17.0.2 (x86_64) "Vendor" - "JDK 17"
    // /Library/Java/JavaVirtualMachines/jdk-17/Contents/Home`. Header lines without leading
    // whitespace are skipped. The fields are filled with the version, the first quoted string, the
    // parenthesised text, then the path.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^\s+(\S+)\s+\(([^)]+)\)\s+"([^"]*)"\s+-\s+"[^"]*"\s+(/.+)$)re"));
    QList<JDKInfo> entries;
    for (const QString& line : splitTextLines(text)) {
        const auto match = pattern.match(line);
        if (!match.hasMatch())
            continue;
        entries << JDKInfo{match.captured(1), match.captured(3), match.captured(2),
                           trimHorizontalWhitespace(match.captured(4))};
    }
    return entries;
}

std::optional<JDKInfo> Probes::readFolderEntry(const QString& name) const {
    const QString home = kFolderPrefix + name + QStringLiteral("/Contents/Home");
    try {
        // A release file without JAVA_VERSION, or whose version yields no major version, falls
        // through to the property list, just as an unreadable one does.
        const auto release = JdkReleaseFileReader{fs}.read(fs->readText(home + "/release"));
        if (auto version = release.constFind(QStringLiteral("JAVA_VERSION"));
            version != release.cend()) {
            JDKInfo info{*version, release.value(QStringLiteral("IMPLEMENTOR")), {}, home};
            if (majorVersion(info))
                return info;
        }
    } catch (const Error&) {
        // No readable release file: the property list may still tell.
    }
    // A plist that does not decode, has no JavaVM dictionary, or has no textual JVMVersion gives
    // no entry. Any Error thrown here does too.
    try {
        const auto plist =
            PropertyList::decode(fs->readData(kFolderPrefix + name + "/Contents/Info.plist"));
        if (!plist)
            return std::nullopt;
        const auto javaVM = plist->value(QStringLiteral("JavaVM"));
        if (!javaVM || javaVM->kind() != PropertyList::Kind::dictionary)
            return std::nullopt;
        const auto version = javaVM->value(QStringLiteral("JVMVersion"));
        if (!version || !version->text())
            return std::nullopt;
        JDKInfo info{*version->text(), {}, {}, home};
        if (majorVersion(info))
            return info;
    } catch (const Error&) {
    }
    return std::nullopt;
}

QList<JDKInfo> Probes::scanInstalledJDKs(const QStringList& folderEntries,
                                         const QList<JDKInfo>& locatorEntries) const {
    QSet<QString> listed;
    for (const auto& info : locatorEntries) {
        // Only paths under the folder count. ".../JavaVirtualMachines/jdk-17/Contents/Home" marks
        // "jdk-17" as listed, so that folder entry is not read a second time.
        if (!info.path.startsWith(kFolderPrefix))
            continue;
        const QStringList pieces =
            info.path.mid(kFolderPrefix.size()).split(u'/', Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            listed.insert(pieces.first());
    }
    QList<JDKInfo> found;
    for (const auto& name : folderEntries) {
        if (listed.contains(name))
            continue;
        if (auto info = readFolderEntry(name))
            found << *info;
    }
    return found;
}

std::optional<QString> Probes::whichJava(CancellableProcess* latch) const {
    // Absent when `which` exits nonzero, prints only whitespace or cannot run.
    return successfulOutput(*shell.process, QStringLiteral("/usr/bin/which"), {"java"}, latch);
}

QList<JDKInfo> Probes::locatorListing(CancellableProcess* latch) const {
    try {
        return parseJavaHomeListing(
            runUnderLatch(*shell.process, QStringLiteral("/usr/libexec/java_home"), {"-V"}, latch)
                .stderr_);
    } catch (const Error& e) {
        // A thrown Error's description is parsed the same way, so any listing lines it carries
        // still count; otherwise no entries result.
        return parseJavaHomeListing(e.description());
    }
}

QStringList Probes::folderListing() const {
    try {
        // A folder that is missing or unreadable gives an empty list.
        return fs->contentsOfDirectory(QString::fromLatin1(kSystemJVMFolder));
    } catch (const Error&) {
        return {};
    }
}

QString Probes::javaHomeCommand() {
    // The marker comes right before the expanded value, so markedReply can pick JAVA_HOME out of
    // whatever else the login shell prints.
    return QStringLiteral("echo ") + QString::fromLatin1(kJavaHomeMarker) + "$JAVA_HOME";
}

std::optional<QString> Probes::loginShellJavaHome(CancellableProcess* latch) const {
    const QString marker = QString::fromLatin1(kJavaHomeMarker);
    QString output;
    try {
        output = shell.runInLoginShell(javaHomeCommand(), latch).stdout_;
    } catch (const Error&) {
        return std::nullopt;
    }
    return markedReply(output, marker);
}

ProbeBundle Probes::collect(const LatchSource& latches) const {
    // Without a source each latch is null, so the children cannot be canceled. folderListing gets
    // no latch because it starts no child.
    auto latch = [&] { return latches ? latches() : nullptr; };
    const auto whichLatch = latch();
    const auto locatorLatch = latch();
    const auto shellLatch = latch();
    auto [which, locator, folder, javaHome] = concurrently(
        [&] { return whichJava(whichLatch.get()); },
        [&] { return locatorListing(locatorLatch.get()); }, [this] { return folderListing(); },
        [&] { return loginShellJavaHome(shellLatch.get()); });
    ProbeBundle bundle;
    bundle.whichJava = which;
    // The locator's entries come first, then the folder entries it did not list.
    bundle.installedJDKs = locator + scanInstalledJDKs(folder, locator);
    bundle.jvmDirContents = folder;
    bundle.javaHomeInActiveShell = javaHome;
    return bundle;
}

} // namespace tovr
