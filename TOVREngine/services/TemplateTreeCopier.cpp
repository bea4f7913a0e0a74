/*
 * Builds an example project from a bundled template folder. createExample picks the template under
 * the resources folder and a destination; createProject decides whether a fresh folder may be
 * written or an existing one merged; copyTree walks the template recursively and does the writes.
 * A fresh project is written only where nothing stands, and is removed again if copying fails
 * part-way. A merge keeps every existing file and writes the template's agent files under an
 * example name instead. Every outcome comes back as report lines plus a success flag, never as an
 * exception.
 */
#include "services/TemplateTreeCopier.h"

#include "platform/Error.h"
#include "platform/FileChecks.h"

#include <algorithm>

namespace tovr {

namespace {

// Dropping the first three characters keeps the dot: "dot.gitignore" gives ".gitignore", and names
// without the prefix pass unchanged.
QString targetName(const QString& name) {
    return name.startsWith(QLatin1String("dot.")) ? name.mid(3) : name;
}

} // namespace

const QSet<QString>& TemplateTreeCopier::agentFileNames() {
    static const QSet<QString> names{QStringLiteral("CLAUDE.md"), QStringLiteral("AGENTS.md")};
    return names;
}

QString TemplateTreeCopier::folderName(ProjectTemplate projectTemplate) {
    switch (projectTemplate) {
    case ProjectTemplate::simple:
        return QStringLiteral("AI-Simple-Project");
    case ProjectTemplate::coding:
        return QStringLiteral("AI-Coding-Project");
    }
    // Reached only for a value outside the two enum cases, which gives an empty name.
    return {};
}

bool TemplateTreeCopier::holdsExampleProject(const FileSystemOperating& fs, const QString& folder) {
    return isFolder(fs, folder) && isFile(fs, folder + QStringLiteral("/README.md"));
}

QString TemplateTreeCopier::exampleName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // Covers both a name with no dot (-1) and a leading-dot name: "README" gives "README-example",
    // and ".env" gives ".env-example" rather than "-example.env".
    if (dot <= 0)
        return name + QStringLiteral("-example");
    return name.left(dot) + QStringLiteral("-example") + name.mid(dot);
}

QString TemplateTreeCopier::displayPath(const QString& path) const {
    return shownFromHome(*fs, path);
}

QString TemplateTreeCopier::reason(const QString& destination, const Error& error) const {
    return macOSRefusal(*fs, destination, error).value_or(error.description());
}

void TemplateTreeCopier::copyTree(const QString& source, const QString& destination,
                                  bool mergeIntoExisting, QStringList& kept) const {
    QStringList names = fs->contentsOfDirectory(source);
    // Sorting fixes the copy order, so what stands after a failure and the order of names in
    // `kept` do not depend on the listing order.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const QString from = source + u'/' + name;
        const QString target = targetName(name);
        const QString to = destination + u'/' + target;
        // Folders are created only when absent and are always descended into, so a merge fills an
        // existing subfolder instead of replacing it.
        if (isFolder(*fs, from)) {
            if (!fs->fileExists(to))
                fs->createDirectory(to, true);
            copyTree(from, to, mergeIntoExisting, kept);
            continue;
        }
        const QByteArray data = fs->readData(from);
        // In a merge, an existing file that is not an agent file is skipped silently; its template
        // data is simply dropped.
        if (!mergeIntoExisting || !entryExists(*fs, to)) {
            fs->writeData(data, to);
        } else if (agentFileNames().contains(target)) {
            const QString example = destination + u'/' + exampleName(target);
            // The example copy is written only if that name is free too, so a second merge never
            // overwrites an earlier example or a user's own file of that name.
            if (!entryExists(*fs, example))
                fs->writeData(data, example);
            // The same agent file name can appear in several subfolders; it is listed once.
            if (!kept.contains(target))
                kept << target;
        }
    }
}

WriterReport TemplateTreeCopier::createProject(const QString& templateDir,
                                               const QString& destination,
                                               bool mergeIntoExisting) const {
    if (!isFolder(*fs, templateDir))
        return {
            {QStringLiteral("Couldn't find the bundled project template at ") + templateDir + u'.'},
            false};
    const QString shown = displayPath(destination);
    QStringList kept;

    // A fresh project checks, in order: a non-folder is refused, a finished example project counts
    // as success, and any other existing entry is refused.
    if (!mergeIntoExisting) {
        // Only a folder is a project: anything else in its place is named, and left.
        if (entryExists(*fs, destination) && !isFolder(*fs, destination))
            return {{QStringLiteral("Couldn't create the project at ") + shown +
                     QStringLiteral(": a file of that name is there, not a folder — leaving it "
                                    "as is.")},
                    false};
        if (holdsExampleProject(*fs, destination))
            return {{QStringLiteral("A project already exists at ") + shown +
                     QStringLiteral(" — leaving it as is.")},
                    true};
        // A folder of the project's name that is not the project is the user's: no project
        // is claimed, and none is written into it.
        if (entryExists(*fs, destination))
            return {{QStringLiteral("Couldn't create the project at ") + shown +
                     QStringLiteral(": a folder of that name is there, but it isn't the example "
                                    "project — leaving it as is.")},
                    false};
        try {
            fs->createDirectory(destination, true);
            copyTree(templateDir, destination, false, kept);
        } catch (const Error& e) {
            // The folder is this run's own; left half-filled, the next run would take it
            // for a finished project and never retry.
            try {
                if (entryExists(*fs, destination))
                    fs->removeItem(destination);
            } catch (const Error&) {
            }
            return {{QStringLiteral("Couldn't create the project at ") + shown +
                     QStringLiteral(": ") + reason(destination, e)},
                    false};
        }
        return {{QStringLiteral("Created your project at ") + shown + u'.'}, true};
    }

    // No clean-up on failure here, because the destination may hold the user's own files.
    try {
        fs->createDirectory(destination, true);
        copyTree(templateDir, destination, true, kept);
    } catch (const Error& e) {
        return {{QStringLiteral("Couldn't add the example files to ") + shown +
                 QStringLiteral(": ") + reason(destination, e)},
                false};
    }
    WriterReport report{{QStringLiteral("Added the example files to ") + shown + u'.'}, true};
    // With kept = {"AGENTS.md", "CLAUDE.md"}, this adds "You already had AGENTS.md and CLAUDE.md —
    // wrote AGENTS-example.md and CLAUDE-example.md instead…".
    if (!kept.isEmpty()) {
        QStringList examples;
        for (const auto& name : kept)
            examples << exampleName(name);
        report.lines << QStringLiteral("You already had ") + kept.join(QStringLiteral(" and ")) +
                            QStringLiteral(" — wrote ") + examples.join(QStringLiteral(" and ")) +
                            QStringLiteral(" instead (your files are untouched).");
    }
    return report;
}

WriterReport TemplateTreeCopier::createExample(ProjectTemplate projectTemplate,
                                               const std::optional<QString>& destination,
                                               const QString& resourcesDir) const {
    const QString folder = folderName(projectTemplate);
    const QString templateDir = resourcesDir + QStringLiteral("/example-projects/") + folder;
    // Checked here so the message can name the template; createProject checks again with the full
    // path.
    if (!isFolder(*fs, templateDir))
        return {{QStringLiteral("Couldn't find the bundled ") + folder +
                 QStringLiteral(" template in the app — this build may be missing its project "
                                "resources.")},
                false};
    // A chosen destination is always merged; only the default ~/Documents/<folder> is created
    // fresh.
    if (destination)
        return createProject(templateDir, *destination, true);
    return createProject(templateDir, fs->homeDirectory() + QStringLiteral("/Documents/") + folder,
                         false);
}

} // namespace tovr
