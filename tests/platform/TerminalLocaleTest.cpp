#include "platform/TerminalLocale.h"

#include "support/FakeProcessRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace tovr;

// A login shell that names no locale gives its children the one a Terminal window would.
TEST(TerminalLocale, TheUsersRegionAsTerminalSetsItWhereTheShellNamesNone) {
    const struct {
        ProcessEnvironment shell;
        std::optional<QString> region; // what AppleLocale reads; none: not set
        QString lang;                  // LANG after; empty: unset
        bool hangs = false;            // `defaults` does not answer
    } cases[] = {
        {{{"PATH", "/bin"}}, "en_GB\n", "en_GB.UTF-8"},
        {{{"PATH", "/bin"}}, "de_DE@currency=EUR\n", "de_DE.UTF-8"},
        {{{"PATH", "/bin"}}, "zh-Hans_CN\n", "zh_CN.UTF-8"},
        {{{"PATH", "/bin"}}, "en_DE\n", "en_US.UTF-8"}, // no such locale on the Mac
        {{{"PATH", "/bin"}}, "en\n", "en_US.UTF-8"},
        {{{"PATH", "/bin"}}, std::nullopt, "en_US.UTF-8"},
        {{{"PATH", "/bin"}, {"LANG", ""}}, "fr_FR\n", "fr_FR.UTF-8"},
        {{{"LANG", "sv_SE.UTF-8"}}, "fr_FR\n", "sv_SE.UTF-8"},
        {{{"LC_ALL", "C"}}, "fr_FR\n", ""},
        {{{"LC_CTYPE", "UTF-8"}}, "fr_FR\n", ""},
        {{}, "fr_FR\n", ""}, // the shell did not answer: the application's own
        {{{"PATH", "/bin"}}, "fr_FR\n", "en_US.UTF-8", true},
    };
    for (const auto& c : cases) {
        test::FakeProcessRunner runner;
        if (c.hangs)
            runner.answer("/usr/bin/defaults", {"read", "-g", "AppleLocale"},
                          {{0, *c.region, {}}, {}, {}, std::chrono::seconds(4)});
        else if (c.region)
            runner.answerOutput("/usr/bin/defaults", {"read", "-g", "AppleLocale"}, *c.region);
        else
            runner.answerOutput("/usr/bin/defaults", {"read", "-g", "AppleLocale"}, {}, 1,
                                "The domain/default pair of (kCFPreferencesAnyApplication, "
                                "AppleLocale) does not exist\n");
        ProcessEnvironment environment = c.shell;
        const auto start = std::chrono::steady_clock::now();
        giveTerminalLocale(
            environment, runner, [](const QString& locale) { return locale != u"en_DE.UTF-8"; },
            std::chrono::milliseconds(200));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(environment.value("LANG"), c.lang) << c.region.value_or("none").toStdString();
    }
}
