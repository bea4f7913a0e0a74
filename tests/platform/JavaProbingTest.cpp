/*
 * Tests the Java probing helpers: reading a major number from version text, reading the indented
 * listing of installed JDKs, reading a JDK release file of KEY=VALUE lines, and decoding property
 * lists in XML and binary form. The property-list tests load fixture bytes and follow a lookup
 * chain down to JavaVM/JVMVersion. They then build tiny binary plists by hand to check two things.
 * Truncated, corrupted or self-referencing data must be rejected or survived, and heavily shared
 * data must decode within a time bound.
 */
#include "platform/JdkReleaseFileReader.h"
#include "platform/Probes.h"
#include "platform/PropertyList.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace tovr;

namespace {

// A plist of the fixtures, or the file at an absolute path.
QByteArray fixture(const QString& name) {
    // A leading slash marks an absolute path, used as is, so a build-time file such as the app's
    // own plist template goes through the same helper; any other name is looked up in the plists
    // fixture folder.
    QFile f(name.startsWith(u'/') ? name
                                  : QStringLiteral(TOVR_TEST_FIXTURES_DIR "/plists/") + name);
    // Throwing instead of returning empty bytes keeps a missing fixture from passing as damaged
    // data, since empty input decodes to nothing, which the no-version expectation would accept.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture");
    return f.readAll();
}

// Each step (decode, JavaVM entry, JVMVersion entry, its text) may yield nothing, and any missing
// step gives nullopt, so undecodable data and a dictionary without the key look the same to
// callers.
std::optional<QString> jvmVersion(const QByteArray& data) {
    auto plist = PropertyList::decode(data);
    if (!plist)
        return std::nullopt;
    auto javaVM = plist->value("JavaVM");
    if (!javaVM)
        return std::nullopt;
    auto version = javaVM->value("JVMVersion");
    return version ? version->text() : std::nullopt;
}

} // namespace

TEST(JavaMajorVersion, OldAndNewNumbering) {
    // The table sets the parsing rules. The quoted value must follow "version" after at least one
    // blank. A leading "1." means the old numbering, so "1.8.0_292" gives 8. A non-numeric or
    // overflowing minor falls back to the leading 1, and an overflowing major gives nothing.
    const struct {
        const char* text;
        std::optional<qint64> major;
    } cases[] = {
        {R"(openjdk version "17.0.2" 2022-01-18)", 17},
        {R"(java version "1.8.0_292")", 8},
        {R"(version "1.8")", 8},
        {R"(version "1")", 1},
        {R"(version "1.x")", 1},
        {R"(version "21")", 21},
        {R"(version   "11.0.22+7")", 11},
        {R"(no version here)", std::nullopt},
        {R"(version"17")", std::nullopt},
        {R"(version "v17")", std::nullopt},
        {R"(release "17")", std::nullopt},
        {R"(version "99999999999999999999999")", std::nullopt},
        {R"(version "1.99999999999999999999999")", 1},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseJavaMajorVersion(QString::fromUtf8(c.text)), c.major) << c.text;
    // majorVersion is given a bare version string in the JDKInfo's first field, not a whole output
    // line.
    EXPECT_EQ(majorVersion(JDKInfo{"1.8.0_292", "", "", "/x"}), 8);
    EXPECT_EQ(majorVersion(JDKInfo{"garbage", "", "", "/x"}), std::nullopt);
}

TEST(JavaHomeListing, ReadsEntriesAndSkipsEverythingElse) {
    // Only lines indented with blanks are entries: the header, the unindented copy, the empty line
    // and the bare path are skipped, which leaves three, and the blanks trailing the second path
    // are not kept in its path.
    const QString listing = QString::fromUtf8(
        "Matching Java Virtual Machines (3):\n"
        "    21.0.2 (arm64) \"Eclipse Adoptium\" - \"OpenJDK 21.0.2\" "
        "/Library/Java/JavaVirtualMachines/temurin-21.jdk/Contents/Home\n"
        "    17.0.2 (arm64) \"Eclipse Adoptium\" - \"OpenJDK 17.0.2\" "
        "/Library/Java/JavaVirtualMachines/temurin-17.jdk/Contents/Home  \n"
        "    1.8.0_392 (x86_64) \"Azul Systems, Inc.\" - \"Zulu 8.74.0.17\" "
        "/Users/dev/Library/Java/JavaVirtualMachines/zulu-8.jdk/Contents/Home\n"
        "17.0.2 (arm64) \"Eclipse Adoptium\" - \"OpenJDK 17.0.2\" /no/leading/blanks\n"
        "\n"
        "/Library/Java/JavaVirtualMachines/temurin-21.jdk/Contents/Home\n");
    const auto entries = Probes::parseJavaHomeListing(listing);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[1],
              (JDKInfo{"17.0.2", "Eclipse Adoptium", "arm64",
                       "/Library/Java/JavaVirtualMachines/temurin-17.jdk/Contents/Home"}));
    // The vendor is taken whole from its quotes, comma and period included, and the architecture
    // from the parentheses.
    EXPECT_EQ(entries[2].vendor, "Azul Systems, Inc.");
    EXPECT_EQ(entries[2].architecture, "x86_64");
    // The message printed when no runtime exists, empty input, and control bytes with stray
    // punctuation all give an empty list rather than an error.
    EXPECT_TRUE(Probes::parseJavaHomeListing("The operation couldn’t be completed. Unable to "
                                             "locate a Java Runtime.")
                    .isEmpty());
    EXPECT_TRUE(Probes::parseJavaHomeListing("").isEmpty());
    EXPECT_TRUE(Probes::parseJavaHomeListing("\x01\x02 (((\"\"\" - /").isEmpty());
}

TEST(JdkReleaseFile, ParsesLikeTheShellWouldMostly) {
    JdkReleaseFileReader reader;
    // The input mixes CRLF, bare CR and LF line ends; blanks around the equals sign and after the
    // closing quote are dropped, while blanks inside the quotes stay.
    const auto pairs = reader.read("IMPLEMENTOR=\"Eclipse Adoptium\"\r\n"
                                   "JAVA_VERSION = \"1.8.0_292\" \r"
                                   "EMPTY=\"\"\n"
                                   "ONE_QUOTE=\"\n"
                                   "EQUALS=a=b=c\n"
                                   "=starts with equals\n"
                                   "no equals sign\n"
                                   "REPEATED=first\n"
                                   "REPEATED=second\n"
                                   "SPACED=\"  inside  \"\n");
    EXPECT_EQ(pairs.value("IMPLEMENTOR"), "Eclipse Adoptium");
    EXPECT_EQ(pairs.value("JAVA_VERSION"), "1.8.0_292");
    EXPECT_EQ(pairs.value("EMPTY", "absent"), "");
    // A lone quote is not a quoted value, so it is kept as the literal character.
    EXPECT_EQ(pairs.value("ONE_QUOTE"), "\"");
    // Only the first equals sign splits, so the later ones belong to the value.
    EXPECT_EQ(pairs.value("EQUALS"), "a=b=c");
    // A repeated key keeps its last value.
    EXPECT_EQ(pairs.value("REPEATED"), "second");
    EXPECT_EQ(pairs.value("SPACED"), "  inside  ");
    // Seven keys remain: the line starting with an equals sign and the line without one are
    // dropped, and the repeated key counts once.
    EXPECT_EQ(pairs.size(), 7);
}

TEST(PropertyList, ReadsXmlAndBinaryJdkBundles) {
    EXPECT_EQ(jvmVersion(fixture("temurin-11-xml.plist")), "11.0.22+7");
    EXPECT_EQ(jvmVersion(fixture("zulu-8-binary.plist")), "1.8.0_392");
    EXPECT_EQ(jvmVersion(fixture("no-version-binary.plist")), std::nullopt);
    auto zulu = PropertyList::decode(fixture("zulu-8-binary.plist"));
    ASSERT_TRUE(zulu);
    // Non-ASCII text is stored as UTF-16 in the binary form.
    EXPECT_EQ(zulu->value("NSHumanReadableCopyright")->text(),
              QString::fromUtf8("Copyright © 2023 Azul Systems, Inc. — all rights reserved"));
    // JVMCapabilities in the binary fixture holds three entries.
    EXPECT_EQ(zulu->value("JavaVM")->value("JVMCapabilities")->count(), 3);

    // The bundle's own: without a reason to show, macOS refuses each protected place a project
    // may be in (Documents, where the example projects go, or a folder the person picks).
    const auto bundle = PropertyList::decode(fixture(QStringLiteral(TOVR_INFO_PLIST_TEMPLATE)));
    ASSERT_TRUE(bundle);
    // A missing key falls back to empty text, so an absent usage description fails the non-empty
    // check just as a blank one does.
    const auto text = [&](const char* key) {
        return bundle->value(key).value_or(PropertyList::other()).text().value_or("").trimmed();
    };
    for (const char* key :
         {"NSDocumentsFolderUsageDescription", "NSDesktopFolderUsageDescription",
          "NSDownloadsFolderUsageDescription", "NSRemovableVolumesUsageDescription",
          "NSNetworkVolumesUsageDescription", "NSHumanReadableCopyright"})
        EXPECT_FALSE(text(key).isEmpty()) << key;
    EXPECT_EQ(text("LSApplicationCategoryType"), "public.app-category.developer-tools");
}

TEST(PropertyList, DamagedDataIsNeverAFinding) {
    const QByteArray binary = fixture("zulu-8-binary.plist");
    const QByteArray xml = fixture("temurin-11-xml.plist");
    // Every truncation of either form decodes to nothing or to a value, never a crash.
    for (qsizetype n = 0; n < binary.size(); ++n)
        EXPECT_NE(jvmVersion(binary.left(n)), std::optional<QString>("bogus"));
    // XML prefixes go in steps of seven bytes, and only the absence of a crash is checked.
    for (qsizetype n = 0; n < xml.size(); n += 7)
        (void)PropertyList::decode(xml.left(n));
    // Dropping even the final byte makes the binary form fail, and half of the XML document fails
    // too.
    EXPECT_FALSE(PropertyList::decode(binary.left(binary.size() - 1)));
    EXPECT_FALSE(PropertyList::decode(xml.left(xml.size() / 2)));
    EXPECT_FALSE(PropertyList::decode("not a plist"));
    EXPECT_FALSE(PropertyList::decode(""));

    // A dictionary that contains itself.
    QByteArray loop("bplist00");
    loop += char(0xD1); // dictionary of one entry at offset 8
    loop += char(1);    // key ref -> object 1
    loop += char(0);    // value ref -> object 0 (itself)
    loop += char(0x51); // object 1: ASCII string of length 1
    loop += 'k';
    // The offset list starts right after the two objects: 8 header bytes, 3 for the dictionary and
    // 2 for the string make table 13, and its entries 8 and 11 point at the dictionary and the
    // string.
    const int table = loop.size();
    loop += char(8);
    loop += char(11);
    QByteArray trailer(32, '\0');
    trailer[6] = 1;  // offset size
    trailer[7] = 1;  // ref size
    trailer[15] = 2; // two objects
    trailer[23] = 0; // top object
    // The last trailer byte carries the position of the offset list.
    trailer[31] = char(table);
    // The self-reference must make decoding fail.
    EXPECT_FALSE(PropertyList::decode(loop + trailer));
    // Every single-byte corruption is survived as well.
    for (qsizetype i = 0; i < binary.size(); ++i) {
        QByteArray damaged = binary;
        // Flipping all bits of one byte at a time covers every position of the file; only survival
        // is checked.
        damaged[i] = char(damaged[i] ^ 0xFF);
        (void)PropertyList::decode(damaged);
    }
}

TEST(PropertyList, SharedObjectsAreDecodedOnce) {
    // Sixty-four arrays, each [next, next], over one string: read naively, 2^64 visits
    // from a file of about 300 bytes.
    const int levels = 64;
    // Level k sits at offset 8 + 3k as a marker and two references, both to object k + 1. So the
    // string lands at 8 + 3*64 = 200 and the offset list at 202, and the finished file is 299
    // bytes.
    QByteArray data("bplist00");
    for (int k = 0; k < levels; ++k) {
        data += char(0xA2);
        data += char(k + 1);
        data += char(k + 1);
    }
    data += char(0x51);
    data += 'x';
    const int table = data.size();
    for (int k = 0; k <= levels; ++k)
        data += char(8 + 3 * k);
    QByteArray trailer(32, '\0');
    trailer[6] = 1;                 // offset size
    trailer[7] = 1;                 // ref size
    // Sixty-five objects: the sixty-four arrays and the string.
    trailer[15] = char(levels + 1); // objects
    trailer[23] = 0;                // top object
    trailer[31] = char(table);
    data += trailer;

    QElapsedTimer timer;
    timer.start();
    const auto decoded = PropertyList::decode(data);
    // The one-second bound catches a decoder that walks each shared reference again instead of
    // reusing the decoded object.
    EXPECT_LT(timer.elapsed(), 1000);
    ASSERT_TRUE(decoded);
    // The top object is level 0, an array of two.
    EXPECT_EQ(decoded->count(), 2);
    // A valid plist whose top is not a dictionary with JavaVM still yields no version.
    EXPECT_EQ(jvmVersion(data), std::nullopt);
}
