/*
 * Describes each selectable language as one constant row and answers questions about those rows. A
 * Probe wraps the file system and the home folder, and each language's detector asks it about
 * folders and files in a fixed order to classify the Mac's install. The rows sit in one array in
 * install order, and compile-time checks give every TOVRLanguage case exactly one row, a sentence
 * name and its own checklist place. The static lookups walk that array by language, by mise fix
 * kind, in install or checklist order, and into the version-manager sentence.
 */
#include "model/catalogues/LanguageRow.h"

#include "model/SetupFixKind.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <iterator>
#include <utility>

namespace tovr {

using Probe = LanguageRow::Probe;
using Status = LanguageDetector::Status;

// The home folder is read once, so every later relative path resolves against the same home; fs_
// is a reference, so the file system must outlive the Probe.
LanguageRow::Probe::Probe(const FileSystemOperating& fs) : fs_(fs), home_(fs.homeDirectory()) {}

// A missing or unreadable folder reads as false, just like an empty one, because entries turns a
// thrown exception into an empty list.
bool LanguageRow::Probe::listing(const QString& relative) const {
    return !entries(inHome(relative)).isEmpty();
}

// True as soon as any path exists under home, checked in the given order; an empty list gives
// false.
bool LanguageRow::Probe::home(std::initializer_list<const char*> relatives) const {
    for (const char* relative : relatives)
        if (fs_.fileExists(inHome(QString::fromUtf8(relative))))
            return true;
    return false;
}

bool LanguageRow::Probe::absolute(std::initializer_list<const char*> paths) const {
    for (const char* path : paths)
        if (fs_.fileExists(QString::fromUtf8(path)))
            return true;
    return false;
}

// Any std::exception from the listing becomes no entries, so a detector never throws because a
// folder is absent or unreadable.
QStringList LanguageRow::Probe::entries(const QString& path) const {
    try {
        return fs_.contentsOfDirectory(path);
    } catch (const std::exception&) {
        return {};
    }
}

// Joins with a single slash and no normalisation, so ".pyenv/versions" under "/Users/me" becomes
// "/Users/me/.pyenv/versions".
QString LanguageRow::Probe::inHome(const QString& relative) const {
    return home_ + QLatin1Char('/') + relative;
}

namespace {

// The first test that holds wins, so a Mac with both uv Pythons and pyenv versions reads as
// already set up with uv; the system paths count only after every manager is ruled out.
Status python(const Probe& probe) {
    if (probe.listing(QStringLiteral(".local/share/uv/python")))
        return Status::alreadySetUp(QStringLiteral("uv"));
    if (probe.listing(QStringLiteral(".pyenv/versions")))
        return Status::managedByOther(QStringLiteral("pyenv"));
    if (probe.home({".asdf/installs/python"}))
        return Status::managedByOther(QStringLiteral("asdf"));
    if (probe.home({"miniconda3", "anaconda3"}))
        return Status::managedByOther(QStringLiteral("conda"));
    if (probe.absolute({"/opt/homebrew/bin/python3", "/usr/local/bin/python3", "/usr/bin/python3"}))
        return Status::unmanagedInstall();
    return Status::notInstalled();
}

// mise's own Node installs are checked first, then the other managers; a Node in a Homebrew prefix
// counts only when no manager was found.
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

// The JDK folder is listed once and reused. A "temurin-" entry ending in ".jdk" wins, SDKMAN and
// jenv come next, and only then does any other ".jdk" entry, say "other-17.jdk", count as an
// unmanaged install.
Status java(const Probe& probe) {
    const QStringList jdks = probe.entries(QStringLiteral("/Library/Java/JavaVirtualMachines"));
    const auto isJDK = [](const QString& name) { return name.endsWith(QLatin1String(".jdk")); };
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

// Either a toolchain listing or a rustc in cargo's bin is enough for rustup; only a Homebrew rustc
// counts as unmanaged.
Status rust(const Probe& probe) {
    if (probe.listing(QStringLiteral(".rustup/toolchains")) || probe.home({".cargo/bin/rustc"}))
        return Status::alreadySetUp(QStringLiteral("rustup"));
    if (probe.absolute({"/opt/homebrew/bin/rustc"}))
        return Status::unmanagedInstall();
    return Status::notInstalled();
}

using K = SetupFixKind::Kind;
using L = TOVRLanguage;

// In install order.
constexpr LanguageRow kRows[] = {
    {.language = L::python,
     .raw = "python",
     .displayName = "Python",
     .detect = python,
     .install = K::installUv,
     .installAlongsideMise = K::installUv,
     .checklistCommand = "uv --version 2>&1",
     .checklistLine = "Python installed (with uv)",
     .checklistPlace = 0,
     .installsBeforeMise = true,
     .sentenceName = "Python",
     .versionManager = "uv",
     .noteLine = "- Python: uv owns Python. `uv python install <version>`, `uv venv` / `.venv`, "
                 "`uv run`; pin per project with `uv python pin <version>`. Do not use a "
                 "Homebrew or system `python` for projects."},
    {.language = L::node,
     .raw = "node",
     .displayName = "JavaScript (Node)",
     .detect = node,
     .install = K::installNodeViaMise,
     .installAlongsideMise = K::installNodeViaMise,
     .toolSpec = "node@lts",
     .checklistCommand = "mise which node 2>/dev/null",
     .checklistLine = "JavaScript installed (with mise via Node)",
     .checkedThroughMise = true,
     .checklistPlace = 1,
     .sentenceName = "Node",
     .versionManager = "mise"},
    // precompiled: mise must not build Ruby from source
    {.language = L::ruby,
     .raw = "ruby",
     .displayName = "Ruby",
     .detect = ruby,
     .install = K::installRubyViaMise,
     .installAlongsideMise = K::installRubyViaMise,
     .toolSpec = "ruby@latest",
     .firstCommand = "mise settings ruby.compile=false",
     .checklistCommand = "mise which ruby 2>/dev/null",
     .checklistLine = "Ruby installed (with mise)",
     .checkedThroughMise = true,
     .checklistPlace = 2,
     .sentenceName = "Ruby",
     .versionManager = "mise"},
    {.language = L::java,
     .raw = "java",
     .displayName = "Java",
     .detect = java,
     .install = K::installTemurin,
     .installAlongsideMise = K::installTemurin,
     .checklistCommand = "/usr/libexec/java_home 2>/dev/null",
     .checklistLine = "Java installed",
     .checklistPlace = 4,
     .sentenceName = "Java",
     .noteLine = "- Java: Temurin JDK via Homebrew; `JAVA_HOME` is set with "
                 "`/usr/libexec/java_home` (use `-v <N>` to select a version)."},
    {.language = L::rust,
     .raw = "rust",
     .displayName = "Rust",
     .detect = rust,
     .install = K::installRustup,
     .installAlongsideMise = K::installRustViaMise,
     .toolSpec = "rust",
     .checklistCommand = "mise which cargo 2>/dev/null",
     .checklistLine = "Rust installed (with mise via rustup)",
     .checkedThroughMise = true,
     .checklistPlace = 3,
     .sentenceName = "Rust",
     .versionManager = "mise",
     .noteLine = "- Rust: rustup owns toolchains. `rustup default <toolchain>`, `rustup "
                 "toolchain install`, `cargo`."},
};

// The cases of TOVRLanguage, counted through a switch the compiler checks: a new case must be
// named here, and then be in allTOVRLanguages and have its row.
constexpr std::size_t caseCount() {
    std::size_t cases = 0;
    // Each int from 0 to 63 is cast and switched on, and only values equal to a listed case add
    // one, so the five current enumerators give 5.
    for (int value = 0; value < 64; ++value)
        switch (static_cast<TOVRLanguage>(value)) {
        case L::python:
        case L::node:
        case L::java:
        case L::ruby:
        case L::rust:
            ++cases;
        }
    return cases;
}

// With five languages, five rows and places 0 to 4, every check passes: the sizes agree, each
// language is in exactly one row, each sentenceName is non-null and non-empty, and each place from
// 0 to the row count minus one is held once. Java's place 4 and Rust's place 3 show that places
// need not follow install order.
constexpr bool oneRowPerLanguage() {
    if (caseCount() != allTOVRLanguages.size() || std::size(kRows) != allTOVRLanguages.size())
        return false;
    for (const TOVRLanguage language : allTOVRLanguages) {
        int rows = 0;
        for (const LanguageRow& row : kRows)
            rows += row.language == language ? 1 : 0;
        if (rows != 1)
            return false;
    }
    // The sentences about the languages name each one.
    for (const LanguageRow& row : kRows)
        if (!row.sentenceName || !*row.sentenceName)
            return false;
    for (std::size_t place = 0; place < std::size(kRows); ++place) {
        int holders = 0;
        for (const LanguageRow& row : kRows)
            holders += row.checklistPlace == static_cast<int>(place) ? 1 : 0;
        if (holders != 1)
            return false;
    }
    return true;
}
static_assert(oneRowPerLanguage(),
              "every language listed, with one row, its name in sentences and its own checklist "
              "place");

} // namespace

// Looks for a row whose mise fix is this row's install fix. Node's and Ruby's install kinds are
// their mise fixes, so they need mise. Python and Java have no toolSpec, and Rust installs through
// rustup while its mise fix is a different kind, so those three give false.
bool LanguageRow::needsMise() const {
    return installedThroughMise(install) != nullptr;
}

// The find_if result is dereferenced directly; the static_assert above ensures each listed
// language has a row.
const LanguageRow& LanguageRow::of(TOVRLanguage language) {
    return *std::find_if(std::begin(kRows), std::end(kRows),
                         [&](const LanguageRow& row) { return row.language == language; });
}

// Rows with an empty toolSpec are skipped, so installUv and installTemurin never match; the first
// matching row in install order is returned.
const LanguageRow* LanguageRow::installedThroughMise(SetupFixKind::Kind kind) {
    for (const LanguageRow& row : kRows)
        if (*row.toolSpec && row.installAlongsideMise == kind)
            return &row;
    return nullptr;
}

QList<const LanguageRow*> LanguageRow::inInstallOrder() {
    QList<const LanguageRow*> rows;
    for (const LanguageRow& row : kRows)
        rows << &row;
    return rows;
}

// Sorting by checklistPlace gives Python, Node, Ruby, Rust and Java with today's places. The
// places are unique, so the unstable sort has no ties to reorder.
QList<const LanguageRow*> LanguageRow::inChecklistOrder() {
    QList<const LanguageRow*> rows = inInstallOrder();
    std::sort(rows.begin(), rows.end(), [](const LanguageRow* a, const LanguageRow* b) {
        return a->checklistPlace < b->checklistPlace;
    });
    return rows;
}

QString LanguageRow::versionManagersSentence() {
    // Each manager with its languages, in the order the rows first name it.
    QList<std::pair<QString, QStringList>> managers;
    // Rows with an empty versionManager, here Java, are skipped. A manager's first row fixes its
    // position, and later rows append their sentenceName, so uv takes Python and mise collects
    // Node, Ruby and Rust in row order.
    for (const LanguageRow& row : kRows) {
        if (!*row.versionManager)
            continue;
        const QString manager = QString::fromUtf8(row.versionManager);
        auto held = std::find_if(managers.begin(), managers.end(),
                                 [&](const auto& entry) { return entry.first == manager; });
        if (held == managers.end())
            held = managers.insert(managers.end(), {manager, {}});
        held->second << QString::fromUtf8(row.sentenceName);
    }
    QStringList parts;
    // Each manager becomes "manager for A and B", and the managers are then joined with commas.
    for (const auto& [manager, languages] : managers)
        parts << manager + QStringLiteral(" for ") + languages.join(QStringLiteral(" and "));
    return parts.join(QStringLiteral(", "));
}

} // namespace tovr
