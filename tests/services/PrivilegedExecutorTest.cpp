/*
 * Tests PrivilegedExecutor::prepare, which writes an askpass dialog script and a `sudo` wrapper
 * into a fresh folder under /tmp and hands back an environment whose PATH starts with that folder
 * and whose SUDO_ASKPASS names the script. Each test works over the fixture's sandbox through a
 * RecordingFileSystem, which counts removals and can be told to fail mode-setting writes. The
 * tests check the exact bytes and modes of both files and the escaping of prompt and title. They
 * also check PATH fallback, one folder per preparation, a cleanup that can run twice, and that a
 * file-system error reaches the caller.
 */
#include "services/PrivilegedExecutor.h"
#include "platform/DraftFiles.h"

#include "ServiceTestSupport.h"
#include "support/CreationModes.h"
#include "support/FakeSystemEnvironment.h"
#include "support/ScopedProductConfig.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

namespace {

// Copies the current configuration and changes only the display name, which the askpass script
// uses as the dialog title.
ProductConfig productNamed(const QString& name) {
    ProductConfig config = ProductConfig::current();
    config.displayName = name;
    return config;
}

// The fake reports only the given variables, so a test controls exactly which PATH the executor
// inherits.
std::shared_ptr<FakeSystemEnvironment> environmentWith(QMap<QString, QString> variables) {
    return std::make_shared<FakeSystemEnvironment>(std::move(variables),
                                                   OperatingSystemVersion{14, 5, 0});
}

class PrivilegedExecutorTest : public SandboxedMacTest {
protected:
    // A known inherited PATH lets the tests check that the private folder is put in front of it
    // unchanged.
    PrivilegedExecutor executor{fs, environmentWith({{"PATH", "/usr/bin:/bin"}})};
};

} // namespace

TEST_F(PrivilegedExecutorTest, WritesBothScriptsByteForByteInAPrivateFolder) {
    ScopedProductConfig product(productNamed("Tovrin"));
    CreationModes modes(*sandbox);
    const auto prepared = executor.prepare("Enter Mac password to install Homebrew.");

    const QString askpass = prepared.environment.value("SUDO_ASKPASS");
    // Strips the file name: "/tmp/qlm-priv-<tag>-<UUID>/askpass.sh" gives the folder
    // "/tmp/qlm-priv-<tag>-<UUID>".
    const QString folder = askpass.left(askpass.lastIndexOf('/'));
    // The folder name is the fixed prefix, the owner tag, and an upper-case UUID-shaped suffix, so
    // every preparation gets a distinct name.
    EXPECT_TRUE(QRegularExpression("^/tmp/qlm-priv-" + QRegularExpression::escape(ownerTag()) +
                                   "-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                   "[0-9A-F]{12}$")
                    .match(folder)
                    .hasMatch())
        << folder.toStdString();
    // QMap keys come back sorted, so this pins the environment to exactly these two entries.
    EXPECT_EQ(prepared.environment.keys(), QStringList({"PATH", "SUDO_ASKPASS"}));
    // The folder comes first so that a bare `sudo` finds the wrapper before /usr/bin/sudo.
    EXPECT_EQ(prepared.environment.value("PATH"), folder + ":/usr/bin:/bin");
    EXPECT_EQ(askpass, folder + "/askpass.sh");

    EXPECT_EQ(sandbox->contents(askpass),
              QByteArray("#!/bin/bash\n"
                         "osascript <<'EOF'\n"
                         "activate\n"
                         "display dialog \"Enter Mac password to install Homebrew.\" default "
                         "answer \"\" with hidden answer with title \"Tovrin\" with icon caution "
                         "buttons {\"Cancel\", \"OK\"} default button \"OK\"\n"
                         "return text returned of result\n"
                         "EOF"));
    // The wrapper runs the real sudo with -A, which makes sudo ask the SUDO_ASKPASS program for
    // the password.
    const QByteArray wrapper = sandbox->contents(folder + "/sudo");
    EXPECT_EQ(wrapper, QByteArray("#!/bin/bash\nexec /usr/bin/sudo -A \"$@\""));
    // 38 bytes confirms there is no trailing newline after the last line.
    EXPECT_EQ(wrapper.size(), 38);

    // In the shared temporary folder, from the moment each exists: a folder others could
    // write into for an instant could get their own `sudo` planted in it.
    for (const QString& path : {folder, askpass, folder + "/sudo"}) {
        // `modes` records every mode a path was given, so a single 0700 entry means it never
        // existed with looser rights.
        EXPECT_EQ(modes.of(path), QList<int>{0700}) << path.toStdString();
        EXPECT_EQ(sandbox->attributesOfItem(path).posixPermissions, 0700) << path.toStdString();
    }

    prepared.cleanup();
    EXPECT_FALSE(sandbox->fileExists(folder));
    // A second call must not throw; both calls still reach the file system, hence two counted
    // removals.
    prepared.cleanup(); // already gone: nothing to report
    EXPECT_EQ(fs->removals("qlm-priv-"), 2);
}

TEST_F(PrivilegedExecutorTest, PromptAndTitleReachTheDialogAsWritten) {
    // The here-document is quoted, so bash leaves `$`, backticks and backslashes alone and
    // only the AppleScript escaping applies.
    ScopedProductConfig product(productNamed(R"(Tovrin "Beta" \ $HOME)"));
    // askpassScript is static, so the escaping can be checked without writing any files.
    const QString script = PrivilegedExecutor::askpassScript(
        R"(Say "hi" to C:\ and \" then $(id) `whoami`)", ProductConfig::current().displayName);
    EXPECT_TRUE(
        script.contains(R"(display dialog "Say \"hi\" to C:\\ and \\\" then $(id) `whoami`")"))
        << script.toStdString();
    EXPECT_TRUE(script.contains(R"(with title "Tovrin \"Beta\" \\ $HOME")"));

    // A line break cannot end the here-document early and run the rest as shell commands.
    const QString broken = PrivilegedExecutor::askpassScript("a\nEOF\nrm -rf ~", "T");
    // A clean script has six lines and so five line breaks; any more would mean the prompt's own
    // line breaks survived as real ones.
    EXPECT_EQ(broken.count('\n'), 5);
    EXPECT_TRUE(broken.contains(R"(display dialog "a\nEOF\nrm -rf ~")"));
}

TEST_F(PrivilegedExecutorTest, InheritedPathFallsBackToTheSystemFolders) {
    PrivilegedExecutor bare{fs, environmentWith({})};
    const auto prepared = bare.prepare("p");
    // section('/', 0, -2) drops the last path component, giving the folder.
    const QString folder = prepared.environment.value("SUDO_ASKPASS").section('/', 0, -2);
    // With no PATH inherited, the folder is followed by the four system folders.
    EXPECT_EQ(prepared.environment.value("PATH"), folder + ":/usr/bin:/bin:/usr/sbin:/sbin");
    prepared.cleanup();
}

TEST_F(PrivilegedExecutorTest, EachPreparationHasItsOwnFolder) {
    const auto first = executor.prepare("p");
    const auto second = executor.prepare("p");
    EXPECT_NE(first.environment.value("SUDO_ASKPASS"), second.environment.value("SUDO_ASKPASS"));
    first.cleanup();
    // Cleaning up the first preparation removes only its own folder.
    EXPECT_EQ(privilegedFolders(*sandbox).size(), 1);
    EXPECT_TRUE(sandbox->fileExists(second.environment.value("SUDO_ASKPASS")));
    second.cleanup();
    EXPECT_TRUE(privilegedFolders(*sandbox).isEmpty());
}

TEST_F(PrivilegedExecutorTest, AFailedStepThrowsTheFileSystemsError) {
    // Only the wrapper's path contains "/sudo", so the failure hits the step that writes it with
    // its mode.
    fs->failSetAttributes("/sudo");
    try {
        executor.prepare("p");
        FAIL() << "no error";
    } catch (const SystemError& e) {
        // The error is the file system's own SystemError, carrying the failing path under /tmp.
        EXPECT_TRUE(e.description().startsWith("Operation not permitted: /tmp/qlm-priv-"));
    }
}
