/*
 * Checks TemplateTreeCopier against a sandbox file system seeded from the shipped resource tree,
 * comparing both the report lines it returns and the files it leaves behind. createExample either
 * makes a fresh project under ~/Documents when no folder is given, or merges the example files
 * into a chosen folder, writing "-example" copies beside files the user already has. createProject
 * does the same from any template path. Failure cases wrap the sandbox in FailingFileSystem or
 * RefusingFileSystem to inject a write error or a refused look at Documents. A half-made new
 * project must then be removed, while files already written into a user's folder stay.
 */
#include "services/TemplateTreeCopier.h"
#include "platform/LiveFileSystem.h"
#include "platform/ResourceLocator.h"
#include "support/FailingFileSystem.h"
#include "support/SandboxFileSystem.h"

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

namespace {

// Sandbox home. displayPath shortens paths under it to "~", so expected messages say
// "~/Documents/..." while file checks use full paths.
const QString kHome = "/Users/dev";
// Resources root passed to createExample. Templates are read from here plus
// "/example-projects/<folder>".
const QString kResources = "/app/Resources";

// Copies the real resource tree into the sandbox, so every run starts from what ships.
void copyResources(SandboxFileSystem& fs, const QString& from, const QString& to) {
    // Reads come from the real disk and writes go only into the sandbox. Only files are created,
    // relying on createFile making parent folders, so empty directories in the shipped tree are
    // not reproduced.
    LiveFileSystem live;
    for (const auto& name : live.contentsOfDirectory(from)) {
        bool dir = false;
        // The return value is ignored because the name came from the listing; only the out-flag is
        // needed, to choose recursion or copy.
        live.fileExists(from + "/" + name, &dir);
        if (dir)
            copyResources(fs, from + "/" + name, to + "/" + name);
        else
            fs.createFile(to + "/" + name, live.readData(from + "/" + name));
    }
}

// Each test gets its own sandbox rooted at kHome, so writes never reach another test or the real
// home.
std::shared_ptr<SandboxFileSystem> macWithResources() {
    auto fs = std::make_shared<SandboxFileSystem>(kHome);
    copyResources(*fs, resourcesDirectory(), kResources);
    return fs;
}

} // namespace

// For every template, the first call creates the project and the second finds it and reports
// success without overwriting. A plain file or a foreign folder in the project's place then yields
// ok false.
TEST(TemplateTreeCopier, DefaultCopyGoesToDocumentsOnceAndNeverAgain) {
    auto fs = macWithResources();
    const TemplateTreeCopier copier{fs};
    for (const auto projectTemplate : allProjectTemplates) {
        const QString folder = TemplateTreeCopier::folderName(projectTemplate);
        const QString project = kHome + "/Documents/" + folder;
        EXPECT_EQ(copier.createExample(projectTemplate, std::nullopt, kResources),
                  (WriterReport{{"Created your project at ~/Documents/" + folder + "."}, true}));
        // The instruction files must match the shipped ones byte for byte.
        for (const QString name : {"/README.md", "/CLAUDE.md", "/AGENTS.md"})
            EXPECT_EQ(fs->contents(project + name),
                      fs->contents(kResources + "/example-projects/" + folder + name));

        // Overwriting README.md stands for the user's own edits, which the second call must keep.
        fs->createFile(project + "/README.md", "my notes");
        // An existing project is still reported as ok, not as a failure.
        EXPECT_EQ(copier.createExample(projectTemplate, std::nullopt, kResources),
                  (WriterReport{{"A project already exists at ~/Documents/" + folder +
                                 " — leaving it as is."},
                                true}));
        EXPECT_EQ(fs->contents(project + "/README.md"), "my notes");
    }
    // A file in the project's place is named and left; no project is claimed.
    fs->removeItem(kHome + "/Documents/AI-Simple-Project");
    // The project folder is replaced by a plain file of the same name.
    fs->createFile(kHome + "/Documents/AI-Simple-Project", "my notes");
    EXPECT_EQ(copier.createExample(ProjectTemplate::simple, std::nullopt, kResources),
              (WriterReport{{"Couldn't create the project at ~/Documents/AI-Simple-Project: a "
                             "file of that name is there, not a folder — leaving it as is."},
                            false}));
    EXPECT_EQ(fs->contents(kHome + "/Documents/AI-Simple-Project"), "my notes");
    // Nor is a folder of its name that holds something else.
    fs->removeItem(kHome + "/Documents/AI-Simple-Project");
    fs->createFile(kHome + "/Documents/AI-Simple-Project/todo.txt", "my notes");
    EXPECT_EQ(copier.createExample(ProjectTemplate::simple, std::nullopt, kResources),
              (WriterReport{{"Couldn't create the project at ~/Documents/AI-Simple-Project: a "
                             "folder of that name is there, but it isn't the example project — "
                             "leaving it as is."},
                            false}));
    EXPECT_FALSE(fs->fileExists(kHome + "/Documents/AI-Simple-Project/README.md"));
    // Hidden files ship under a "dot." name.
    EXPECT_TRUE(fs->fileExists(kHome + "/Documents/AI-Coding-Project/.gitignore"));
    // A template entry "dot.X" is written as ".X"; the shipped name must not appear.
    EXPECT_FALSE(fs->fileExists(kHome + "/Documents/AI-Coding-Project/dot.gitignore"));
}

TEST(TemplateTreeCopier, MergeKeepsTheUsersFilesAndWritesExamplesBesideThem) {
    auto fs = macWithResources();
    const QString chosen = "/Volumes/Work/site";
    fs->createFile(chosen + "/CLAUDE.md", "my claude");
    fs->createFile(chosen + "/AGENTS.md", "my agents");
    fs->createFile(chosen + "/README.md", "my readme");
    const TemplateTreeCopier copier{fs};
    // README.md is absent from this line even though the user had one: it is kept, but no
    // README-example.md is written for it.
    const QString kept = "You already had AGENTS.md and CLAUDE.md — wrote AGENTS-example.md and "
                         "CLAUDE-example.md instead (your files are untouched).";

    // The chosen path is shown as given because it is not under kHome.
    EXPECT_EQ(copier.createExample(ProjectTemplate::simple, chosen, kResources),
              (WriterReport{{"Added the example files to /Volumes/Work/site.", kept}, true}));
    EXPECT_EQ(fs->contents(chosen + "/CLAUDE.md"), "my claude");
    EXPECT_EQ(fs->contents(chosen + "/AGENTS.md"), "my agents");
    EXPECT_EQ(fs->contents(chosen + "/README.md"), "my readme");
    const QString source = kResources + "/example-projects/AI-Simple-Project";
    EXPECT_EQ(fs->contents(chosen + "/CLAUDE-example.md"), fs->contents(source + "/CLAUDE.md"));
    EXPECT_EQ(fs->contents(chosen + "/AGENTS-example.md"), fs->contents(source + "/AGENTS.md"));
    // The template's other entries, such as notes, are still copied in.
    EXPECT_TRUE(fs->fileExists(chosen + "/notes"));
    EXPECT_FALSE(fs->fileExists(chosen + "/README-example.md"));

    // A second merge writes nothing new but still names the kept files.
    fs->createFile(chosen + "/CLAUDE-example.md", "edited example");
    // CLAUDE-example.md already exists and is not overwritten, yet the report still names the kept
    // originals because they are still there.
    EXPECT_EQ(copier.createExample(ProjectTemplate::simple, chosen, kResources).lines,
              (QStringList{"Added the example files to /Volumes/Work/site.", kept}));
    EXPECT_EQ(fs->contents(chosen + "/CLAUDE-example.md"), "edited example");

    // A chosen folder that does not exist yet is created; nothing was kept.
    EXPECT_EQ(copier.createExample(ProjectTemplate::simple, kHome + "/new", kResources),
              (WriterReport{{"Added the example files to ~/new."}, true}));
}

// The "dot." renaming applies at any depth and to folders too (dot.github becomes .github).
// Protected names such as CLAUDE.md get an example copy in subfolders. Other existing files like
// guide.md and .env are simply kept.
TEST(TemplateTreeCopier, TreeNamesAndProtectedNamesInSubfolders) {
    auto fs = std::make_shared<SandboxFileSystem>(kHome);
    const QString tpl = "/tpl";
    fs->createFile(tpl + "/dot.env", "KEY=");
    fs->createFile(tpl + "/dot.github/workflows/ci.yml", "on: push");
    fs->createFile(tpl + "/docs/CLAUDE.md", "template docs claude");
    fs->createFile(tpl + "/docs/guide.md", "template guide");
    const QString dest = "/work";
    fs->createFile(dest + "/docs/CLAUDE.md", "user docs claude");
    fs->createFile(dest + "/docs/guide.md", "user guide");
    fs->createFile(dest + "/.env", "SECRET=1");

    const auto report = TemplateTreeCopier{fs}.createProject(tpl, dest, true);
    EXPECT_TRUE(report.ok);
    // The kept-file line uses the bare name, not docs/CLAUDE.md.
    EXPECT_EQ(report.lines.last(), "You already had CLAUDE.md — wrote CLAUDE-example.md instead "
                                   "(your files are untouched).");
    EXPECT_EQ(fs->contents(dest + "/.env"), "SECRET=1");
    EXPECT_EQ(fs->contents(dest + "/.github/workflows/ci.yml"), "on: push");
    EXPECT_EQ(fs->contents(dest + "/docs/CLAUDE.md"), "user docs claude");
    EXPECT_EQ(fs->contents(dest + "/docs/CLAUDE-example.md"), "template docs claude");
    EXPECT_EQ(fs->contents(dest + "/docs/guide.md"), "user guide");

    auto fresh = std::make_shared<SandboxFileSystem>(kHome);
    fresh->createFile(tpl + "/dot.env", "KEY=");
    // Into an empty destination, dot.env still becomes .env with the template's contents.
    ASSERT_TRUE(TemplateTreeCopier{fresh}.createProject(tpl, kHome + "/p", false).ok);
    EXPECT_EQ(fresh->contents(kHome + "/p/.env"), "KEY=");
}

TEST(TemplateTreeCopier, FailuresAreReportedAndANewProjectIsNotLeftHalfMade) {
    auto sandbox = macWithResources();
    auto fs = std::make_shared<FailingFileSystem>(sandbox, "/notes/todo.md");
    const QString project = kHome + "/Documents/AI-Simple-Project";
    const auto report =
        TemplateTreeCopier{fs}.createExample(ProjectTemplate::simple, std::nullopt, kResources);
    EXPECT_EQ(report, (WriterReport{{"Couldn't create the project at ~/Documents/"
                                     "AI-Simple-Project: No space left on device"},
                                    false}));
    // The half-made project folder is gone, but Documents itself remains.
    EXPECT_FALSE(sandbox->fileExists(project));
    EXPECT_TRUE(sandbox->fileExists(kHome + "/Documents"));
    // The next run starts afresh instead of finding "a project".
    EXPECT_TRUE(TemplateTreeCopier{sandbox}
                    .createExample(ProjectTemplate::simple, std::nullopt, kResources)
                    .lines[0]
                    .startsWith("Created your project"));

    // In a folder of the user's, what was written stays.
    const auto merged =
        TemplateTreeCopier{fs}.createExample(ProjectTemplate::simple, kHome + "/mine", kResources);
    // Only the failure line is reported. README.md, written before the failing file, stays in the
    // user's folder.
    EXPECT_EQ(merged.lines,
              QStringList{"Couldn't add the example files to ~/mine: No space left on device"});
    EXPECT_TRUE(sandbox->fileExists(kHome + "/mine/README.md"));

    // Where macOS refuses Documents, the failure says so and where to allow it; the project
    // that is there stays.
    auto refused = std::make_shared<RefusingFileSystem>(sandbox, kHome + "/Documents");
    // The same hint is appended whether a new project or a merge into a folder under Documents was
    // refused.
    const QString allow = ": macOS did not allow a look at Documents. You can allow it in System "
                          "Settings › Privacy & Security › Files and Folders.";
    EXPECT_EQ(TemplateTreeCopier{refused}
                  .createExample(ProjectTemplate::simple, std::nullopt, kResources)
                  .lines,
              QStringList{"Couldn't create the project at ~/Documents/AI-Simple-Project" + allow});
    EXPECT_EQ(TemplateTreeCopier{refused}
                  .createExample(ProjectTemplate::simple, kHome + "/Documents/mine", kResources)
                  .lines,
              QStringList{"Couldn't add the example files to ~/Documents/mine" + allow});
    // The project created by the earlier successful run is untouched by the refused attempts.
    EXPECT_TRUE(sandbox->fileExists(project + "/README.md"));

    // Without resources, createExample names the missing template folder, while createProject
    // names the path it was given.
    auto empty = std::make_shared<SandboxFileSystem>(kHome);
    EXPECT_EQ(
        TemplateTreeCopier{empty}.createExample(ProjectTemplate::coding, std::nullopt, kResources),
        (WriterReport{{"Couldn't find the bundled AI-Coding-Project template in the app — "
                       "this build may be missing its project resources."},
                      false}));
    EXPECT_EQ(TemplateTreeCopier{empty}.createProject("/nowhere", kHome + "/p", false),
              (WriterReport{{"Couldn't find the bundled project template at /nowhere."}, false}));
}

// exampleName inserts "-example" before the last extension: "archive.tar.gz" splits at its last
// dot into "archive.tar" and "gz", giving "archive.tar-example.gz". Names with no dot, or only a
// leading one, get it appended.
TEST(TemplateTreeCopier, ExampleNamesAndDisplayPaths) {
    EXPECT_EQ(TemplateTreeCopier::exampleName("CLAUDE.md"), "CLAUDE-example.md");
    EXPECT_EQ(TemplateTreeCopier::exampleName("archive.tar.gz"), "archive.tar-example.gz");
    EXPECT_EQ(TemplateTreeCopier::exampleName("Makefile"), "Makefile-example");
    EXPECT_EQ(TemplateTreeCopier::exampleName(".env"), ".env-example");

    const TemplateTreeCopier copier{std::make_shared<SandboxFileSystem>(kHome)};
    // Home is replaced only at a path boundary. "/Users/devon" begins with the same characters as
    // kHome but is not under it, so it stays whole.
    EXPECT_EQ(copier.displayPath(kHome + "/Documents/X"), "~/Documents/X");
    EXPECT_EQ(copier.displayPath(kHome), "~");
    EXPECT_EQ(copier.displayPath("/Users/devon/X"), "/Users/devon/X");
}
