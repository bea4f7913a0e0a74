/*
 * Checks InstallOutputFilter, which turns raw installer output lines into the lines shown. It
 * drops time-stamped system-log lines, strips terminal control codes, drops a "Next steps" block
 * of up to thirty lines after its header, and adds a note after the old-macOS warning. filter
 * works on a whole list. Incremental carries its state across feed calls, so batches of any size
 * yield the same lines as one filter call.
 */
#include "services/InstallOutputFilter.h"

#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

using namespace tovr;

namespace {
const QString kNote = QString::fromUtf8(InstallOutputFilter::kOldMacOSNote);
}

TEST(InstallOutputFilter, DropsSystemLogLinesOnly) {
    // A line is dropped only when it starts with a date, a time with three or six fraction digits,
    // a space-free name followed by [n:n], and a space. The message after that space may be empty.
    // Fewer digits, indenting, a missing space, a space in the name or text before the date all
    // keep the line, and 200 KiB of message does not.
    const QStringList in{
        "2024-05-01 10:11:12.345 softwareupdate[123:4567] Finding updates",
        "2024-05-01 10:11:12.345678 installer[9:10] more",
        "2024-05-01 10:11:12.34 softwareupdate[123:4567] two digits stay",
        " 2024-05-01 10:11:12.345 softwareupdate[123:4567] indented stays",
        "==> Downloading",
        "2024-05-01 10:11:12.345 installer[9:10] ",
        "2024-05-01 10:11:12.345 installer[9:10]",
        "2024-05-01 10:11:12.345 installer[9:10]no space stays",
        "2024-05-01 10:11:12.345 Software Update[9:10] a space in the name stays",
        "2024-05-01 10:11:12.345 installer[9:10] " + QString(200 * 1024, u'x'),
        QString(200 * 1024, u'x') + " 2024-05-01 10:11:12.345 installer[9:10] late",
    };
    // Kept are indices 2, 3, 6, 7, 8 and 10; indices 0, 1, 5 and 9 are dropped.
    EXPECT_EQ(InstallOutputFilter::filter(in),
              QStringList({in[2], in[3], "==> Downloading", in[6], in[7], in[8], in[10]}));
    EXPECT_TRUE(InstallOutputFilter::filter({}).isEmpty());
    // A terminal's codes (colours, a title, a charset, a bell) are taken out, tabs kept.
    EXPECT_EQ(InstallOutputFilter::filter(
                  {"\x1b[1;32m==> Pouring\x1b[0m\tgh\a", "\x1b]0;title\x07\x1b(Bok\x1b[", "\x1b"}),
              QStringList({"==> Pouring\tgh", "ok", ""}));
}

TEST(InstallOutputFilter, NextStepsBlockEndsAtTheDocsLineOrTheFirstOtherLine) {
    // The header may be indented with spaces and tabs. Everything after it is dropped up to and
    // including the docs URL line, and the next line is shown.
    EXPECT_EQ(InstallOutputFilter::filter({
                  "==> Installation successful!",
                  " \t==> Next steps:",
                  "- Run these commands in your terminal:",
                  "    echo >> ~/.zprofile",
                  "",
                  "- Further documentation:",
                  "    https://docs.brew.sh",
                  "  after the block",
              }),
              QStringList({"==> Installation successful!", "  after the block"}));

    // Inside the block a time-stamped line follows the block's rules: it ends the block.
    EXPECT_EQ(InstallOutputFilter::filter({"==> Next steps:", "- run this",
                                           "2024-05-01 10:11:12.345 x[1:2] text", "  shown"}),
              QStringList({"2024-05-01 10:11:12.345 x[1:2] text", "  shown"}));

    // Text before the header does not start a block.
    EXPECT_EQ(InstallOutputFilter::filter({"say ==> Next steps:", "  indented"}),
              QStringList({"say ==> Next steps:", "  indented"}));
}

TEST(InstallOutputFilter, AtMostThirtyBlockLinesAreDropped) {
    QStringList in{"==> Next steps:"};
    for (int i = 1; i <= 40; ++i)
        in << QString("  line %1").arg(i);
    const auto out = InstallOutputFilter::filter(in);
    ASSERT_EQ(out.size(), 10);
    EXPECT_EQ(out.first(), "  line 31");
    EXPECT_EQ(out.last(), "  line 40");
}

TEST(InstallOutputFilter, OldMacOSWarningGetsOneNote) {
    const QString warning = "Warning: We do not provide support for this old version.";
    // The note follows the exact warning directly. A line that differs in case and lacks the
    // prefix and full stop gets no note.
    EXPECT_EQ(InstallOutputFilter::filter({warning, "next"}),
              QStringList({warning, kNote, "next"}));
    EXPECT_EQ(InstallOutputFilter::filter({"We DO NOT provide support for this old version"}),
              QStringList({"We DO NOT provide support for this old version"}));
}

TEST(InstallOutputFilter, FedInAnyBatchesItGivesExactlyTheWholeListResult) {
    // A Homebrew install's shapes: system-log lines, the old-macOS warning, a "Next steps"
    // block cut at every point, one that runs past thirty lines, and the lines after them.
    QStringList log{
        "==> Checking for `sudo` access (which may request your password)...",
        "2024-05-01 10:11:12.345 softwareupdate[123:4567] Finding updates",
        "Warning: We do not provide support for this old version.",
        "==> Installation successful!",
        "==> Next steps:",
        "- Run these commands in your terminal to add Homebrew to your PATH:",
        "    echo >> /Users/ana/.zprofile",
        "",
        "- Further documentation:",
        "    https://docs.brew.sh",
        "after the docs line",
        "  ==> Next steps:",
    };
    // Thirty-five indented lines after an indented header run past the thirty-line cap.
    for (int i = 0; i < 35; ++i)
        log << QString("  indented %1").arg(i);
    log << "==> Next steps:"
        << "- one"
        << "plain line ends it"
        << "2024-05-01 10:11:12.345678 installer[9:10] more"
        << "last";
    const QStringList whole = InstallOutputFilter::filter(log);
    // These sizes put batch edges inside blocks, between a header and its lines, and across the
    // capped block.
    for (int size : {1, 2, 3, 5, 7, 13, 50}) {
        InstallOutputFilter::Incremental incremental;
        QStringList fed;
        for (qsizetype i = 0; i < log.size(); i += size)
            fed << incremental.feed(log.mid(i, size));
        EXPECT_EQ(fed, whole) << "batches of " << size;
    }
}
