/*
 * Decides for each supported language whether the machine already has the toolchain counted as set
 * up, another version manager, a plain install or nothing. It does this by probing well-known
 * folders and files through FileSystemOperating. It also builds the ordered list of install
 * remediations for a chosen set of languages. Each per-language function checks in a fixed order
 * and the first hit wins, so the set-up toolchain outranks rival managers, which outrank plain
 * installs. Probe joins paths relative to home and turns failed listings into empty results, so a
 * missing or unreadable folder counts as absent.
 */
#include "model/LanguageDetector.h"

#include <algorithm>
#include <exception>
#include <initializer_list>

namespace tovr {

namespace {

class Probe {
public:
    // The home directory is read once per Probe, and every home-relative check reuses it.
    explicit Probe(const FileSystemOperating& fs) : fs_(fs), home_(fs.homeDirectory()) {}

    // The folder under home lists at least one entry; a failing listing does not hold.
    bool listing(const QString& relative) const { return !entries(inHome(relative)).isEmpty(); }
    // True as soon as any listed path exists under home; the remaining paths are not checked.
    bool home(std::initializer_list<const char*> relatives) const {
        for (const char* relative : relatives)
            if (fs_.fileExists(inHome(QString::fromUtf8(relative))))
                return true;
        return false;
    }
    // Same as home(), but for absolute paths.
    bool absolute(std::initializer_list<const char*> paths) const {
        for (const char* path : paths)
            if (fs_.fileExists(QString::fromUtf8(path)))
                return true;
        return false;
    }
    // Only exceptions derived from std::exception are caught; they become an empty list, the same
    // result as an empty folder.
    QStringList entries(const QString& path) const {
        try {
            return fs_.contentsOfDirectory(path);
        } catch (const std::exception&) {
            return {};
        }
    }

private:
    QString inHome(const QString& relative) const { return home_ + QLatin1Char('/') + relative; }

    const FileSystemOperating& fs_;
    QString home_;
};

using Status = LanguageDetector::Status;

Status python(const Probe& probe) {
    // Order decides the result. For example, with both uv and pyenv folders populated, the result
    // is alreadySetUp("uv").
    if (probe.listing(QStringLiteral(".local/share/uv/python")))
        return Status::alreadySetUp(QStringLiteral("uv"));
    if (probe.listing(QStringLiteral(".pyenv/versions")))
        return Status::managedByOther(QStringLiteral("pyenv"));
    // asdf is checked for existence, not for entries, so an empty installs folder still counts as
    // managed.
    if (probe.home({".asdf/installs/python"}))
        return Status::managedByOther(QStringLiteral("asdf"));
    if (probe.home({"miniconda3", "anaconda3"}))
        return Status::managedByOther(QStringLiteral("conda"));
    if (probe.absolute({"/opt/homebrew/bin/python3", "/usr/local/bin/python3", "/usr/bin/python3"}))
        return Status::unmanagedInstall();
    return Status::notInstalled();
}

Status node(const Probe& probe) {
    if (probe.listing(QStringLiteral(".local/share/mise/installs/node")))
        return Status::alreadySetUp(QStringLiteral("mise"));
    if (probe.listing(QStringLiteral(".nvm/versions/node")))
        return Status::managedByOther(QStringLiteral("nvm"));
    if (probe.home({".volta/bin/node"}))
        return Status::managedByOther(QStringLiteral("volta"));
    if (probe.home({".asdf/installs/nodejs"}))
        return Status::managedByOther(QStringLiteral("asdf"));
    if (probe.home({".local/share/fnm", "Library/Application Support/fnm"}))
        return Status::managedByOther(QStringLiteral("fnm"));
    if (probe.absolute({"/opt/homebrew/bin/node", "/usr/local/bin/node"}))
        return Status::unmanagedInstall();
    return Status::notInstalled();
}

Status java(const Probe& probe) {
    // One listing feeds both JDK checks below; if the listing fails, it is empty and neither check
    // matches.
    const QStringList jdks = probe.entries(QStringLiteral("/Library/Java/JavaVirtualMachines"));
    const auto isJDK = [](const QString& name) { return name.endsWith(QLatin1String(".jdk")); };
    // A temurin-*.jdk outranks SDKMAN and jenv, while any other .jdk counts only after those
    // managers are ruled out. For example, a folder holding just zulu-21.jdk, with no manager
    // present, gives unmanagedInstall.
    for (const auto& name : jdks)
        if (isJDK(name) && name.startsWith(QLatin1String("temurin-")))
            return Status::alreadySetUp(QStringLiteral("Temurin"));
    if (probe.listing(QStringLiteral(".sdkman/candidates/java")))
        return Status::managedByOther(QStringLiteral("SDKMAN"));
    if (probe.listing(QStringLiteral(".jenv/versions")))
        return Status::managedByOther(QStringLiteral("jenv"));
    if (std::any_of(jdks.begin(), jdks.end(), isJDK))
        return Status::unmanagedInstall();
    return Status::notInstalled();
}

Status ruby(const Probe& probe) {
    if (probe.listing(QStringLiteral(".local/share/mise/installs/ruby")))
        return Status::alreadySetUp(QStringLiteral("mise"));
    if (probe.listing(QStringLiteral(".rbenv/versions")))
        return Status::managedByOther(QStringLiteral("rbenv"));
    if (probe.listing(QStringLiteral(".rvm/rubies")))
        return Status::managedByOther(QStringLiteral("rvm"));
    if (probe.listing(QStringLiteral(".rubies")))
        return Status::managedByOther(QStringLiteral("chruby"));
    if (probe.home({".asdf/installs/ruby"}))
        return Status::managedByOther(QStringLiteral("asdf"));
    if (probe.absolute({"/opt/homebrew/opt/ruby/bin/ruby", "/usr/bin/ruby"}))
        return Status::unmanagedInstall();
    return Status::notInstalled();
}

Status rust(const Probe& probe) {
    // Either a populated toolchains folder or a cargo-installed rustc counts as rustup being set
    // up.
    if (probe.listing(QStringLiteral(".rustup/toolchains")) || probe.home({".cargo/bin/rustc"}))
        return Status::alreadySetUp(QStringLiteral("rustup"));
    if (probe.absolute({"/opt/homebrew/bin/rustc"}))
        return Status::unmanagedInstall();
    return Status::notInstalled();
}

} // namespace

std::optional<QString> LanguageDetector::Status::text() const {
    if (const auto* setUp = as<AlreadySetUp>())
        return QStringLiteral("already set up (") + setUp->name + QStringLiteral(")");
    if (const auto* other = as<ManagedByOther>())
        return QStringLiteral("managed by ") + other->name +
               QString::fromUtf8(" — installing ours may conflict");
    if (as<UnmanagedInstall>())
        return QStringLiteral("upgrade recommended (an outdated system install was found)");
    // Any other status, such as notInstalled, has no text.
    return std::nullopt;
}

LanguageDetector::Status LanguageDetector::detect(TOVRLanguage language) const {
    // Dereferences `fs`, so the detector must have been given a file system before detect is
    // called.
    const Probe probe(*fs);
    switch (language) {
    case TOVRLanguage::python:
        return python(probe);
    case TOVRLanguage::node:
        return node(probe);
    case TOVRLanguage::java:
        return java(probe);
    case TOVRLanguage::ruby:
        return ruby(probe);
    case TOVRLanguage::rust:
        return rust(probe);
    }
    // Reached only for a value outside the listed enumerators, which is reported as not installed.
    return Status::notInstalled();
}

QList<SetupRemediation> LanguageDetector::remediations(const QSet<TOVRLanguage>& chosen) {
    QList<SetupRemediation> fixes;
    // An empty choice yields no remediations, not even mise.
    if (chosen.isEmpty())
        return fixes;
    // mise is needed when node or ruby is chosen, or when more than one language is chosen. For
    // example, {python} gives false, {python, java} gives true because the size is 2, and {rust}
    // gives false.
    const bool needsMise = chosen.contains(TOVRLanguage::node) ||
                           chosen.contains(TOVRLanguage::ruby) || chosen.size() > 1;
    const auto add = [&](TOVRLanguage language) {
        if (chosen.contains(language))
            fixes << SetupRemediation::ofKind(SetupFixKind::installing(language, needsMise));
    };
    // Python comes first, then the mise step, then the rest. This puts mise ahead of every install
    // that follows it, and each install carries the same needsMise flag.
    add(TOVRLanguage::python);
    if (needsMise)
        fixes << SetupRemediation::installMise();
    // An explicit list fixes the order, because iterating the QSet would give an unspecified
    // order.
    for (TOVRLanguage language :
         {TOVRLanguage::node, TOVRLanguage::ruby, TOVRLanguage::java, TOVRLanguage::rust})
        add(language);
    return fixes;
}

} // namespace tovr
