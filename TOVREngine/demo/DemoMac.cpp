/*
 * Builds a simulated Mac for the app to run against. A Sandbox holds the SandboxFileSystem and a
 * LiveKeyValueStore kept in the Mac's ~/Library/Preferences. The constructor fills the new file
 * system, shares the app's resources and creates the process runner, HTTP fetcher and environment
 * that services() hands out. fs_ and defaults_ are aliasing shared_ptrs into a single Sandbox, so
 * the Mac's folder lasts as long as either is held anywhere. The static helpers put the process id
 * in each folder's name, which lets removeLeftovers() delete folders whose process has ended.
 */
#include "demo/DemoMac.h"

#include "demo/DemoHTTPFetcher.h"
#include "platform/LiveKeyValueStore.h"
#include "platform/ResourceLocator.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace tovr {

namespace {

// folderTemplate() and the pattern in removeLeftovers() both build on this prefix, so the two must
// agree.
const QString kFolderPrefix = QStringLiteral("tovr-demo-mac-");

class DemoEnvironment final : public SystemEnvironment {
public:
    // USER is the last part of home: "/Users/dev" gives "dev".
    explicit DemoEnvironment(const QString& home)
        : variables_{{QStringLiteral("HOME"), home},
                     {QStringLiteral("SHELL"), QStringLiteral("/bin/zsh")},
                     {QStringLiteral("USER"), home.section(u'/', -1)},
                     {QStringLiteral("PATH"), QString::fromLatin1(DemoShell::kApplicationPath)},
                     {QStringLiteral("TMPDIR"), QStringLiteral("/tmp")},
                     {QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8")}} {}
    std::optional<QString> variable(const QString& name) const override {
        auto it = variables_.constFind(name);
        return it == variables_.cend() ? std::nullopt : std::optional(*it);
    }
    // Always reports macOS 14.6.1, the version sw_vers prints in DemoShell.
    OperatingSystemVersion operatingSystemVersion() const override { return {14, 6, 1}; }

private:
    QMap<QString, QString> variables_;
};

// The Mac's files and the settings kept among them, which close before their folder goes.
struct Sandbox {
    // The Mac's home is always /Users/dev, placed in a new folder made from the template.
    explicit Sandbox(const QString& folderTemplate)
        : fs(QStringLiteral("/Users/dev"), folderTemplate) {}
    SandboxFileSystem fs;
    // Optional because its file lies inside fs and can only be opened once fs exists; declared
    // after fs, it is destroyed before fs.
    std::optional<LiveKeyValueStore> defaults;
};

// The folder Qt and this process take for temporary files; empty when it does not exist
// (QDir would take an empty path for the working folder).
QString existingTemporaryFolder() {
    const QString folder = QDir::tempPath();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

bool processIsGone(qint64 pid) {
    // Signal 0 only checks that the process exists; ESRCH means no such process, while EPERM (it
    // exists but belongs to someone else) counts as still running.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

DemoMac::DemoMac() : DemoMac(Options{}) {}

DemoMac::DemoMac(Options options) {
    const QString folderTemplate = options.parentFolder.isEmpty()
                                       ? DemoMac::folderTemplate()
                                       : options.parentFolder + QStringLiteral("/mac-XXXXXX");
    if (folderTemplate.isEmpty())
        throw std::runtime_error("there is no temporary folder for the demo Mac");
    auto sandbox = std::make_shared<Sandbox>(folderTemplate);
    // Aliasing constructor: fs_ points at the Sandbox's fs but shares ownership of the whole
    // Sandbox.
    fs_ = std::shared_ptr<SandboxFileSystem>(sandbox, &sandbox->fs);
    const QString resources = resourcesDirectory();
    // buildNewMac creates ~/Library/Preferences, so it must run before the defaults store is
    // opened in that folder.
    DemoShell::buildNewMac(*fs_, resources + QStringLiteral("/demo-mac"));
    sandbox->defaults.emplace(fs_->hostPath(
        fs_->homeDirectory() + QStringLiteral("/Library/Preferences/org.tovrin.cli.ini")));
    defaults_ = std::shared_ptr<KeyValueStoring>(sandbox, &*sandbox->defaults);
    // The application's bundled skills and example projects are read where they are, and
    // cannot be changed from inside the Mac.
    fs_->shareHostFolder(resources);
    runner_ = std::make_shared<DemoProcessRunner>(fs_, options.pace, options.failingInstall);
    http_ = std::make_shared<DemoHTTPFetcher>(fs_);
    environment_ = std::make_shared<DemoEnvironment>(fs_->homeDirectory());
}

QString DemoMac::preferencesFolder() const {
    return fs_->hostPath(fs_->homeDirectory() + QStringLiteral("/Library/Preferences"));
}

QString DemoMac::folderTemplate() {
    const QString folder = existingTemporaryFolder();
    if (folder.isEmpty())
        return {};
    // Example: process 4321 gives "<temp>/tovr-demo-mac-4321-XXXXXX", which removeLeftovers()
    // later matches to read back 4321.
    return folder + u'/' + kFolderPrefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX");
}

int DemoMac::removeLeftovers() {
    static const QRegularExpression name(QStringLiteral("^") + kFolderPrefix +
                                         QStringLiteral("(\\d+)-[A-Za-z0-9]+$"));
    const QString folder = existingTemporaryFolder();
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const auto entries = QDir(folder).entryInfoList(
        {kFolderPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const auto match = name.match(entry.fileName());
        // Symbolic links, other users' folders and names that do not fit the pattern are skipped.
        if (!match.hasMatch() || entry.isSymLink() || entry.ownerId() != ::getuid())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        // A folder is removed only if its process is gone; the running process's own folder and a
        // zero or unreadable id are left alone.
        if (pid <= 0 || pid == ::getpid() || !processIsGone(pid))
            continue;
        if (QDir(entry.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

AppServices DemoMac::services() const {
    // The Mac answers from its own environment, never the machine's.
    AppServices services{ToolLocationsSource::fixed(ToolLocations::fromEnvironment(*environment_))};
    services.processRunner = runner_;
    services.http = http_;
    services.fs = fs_;
    services.store = defaults_;
    // Live rather than fixture services, so the app runs its real probes and installs against this
    // Mac.
    services.isFixtureMode = false;
    return services;
}

} // namespace tovr
