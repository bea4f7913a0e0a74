/*
 * Checks SetupRemediation, the remediation values that stages offer. everyFix() supplies the
 * remediations in kind order, grouping the payload variants of one kind together. The first test
 * takes the first remediation of each kind and requires a non-blank id without spaces, a title and
 * an analytics key, a detail that reads as a finished sentence, titles and ids distinct across
 * kinds, and a setupAction() built from the same fields. The other tests show that equality
 * compares payloads rather than ids, and they pin two generated texts.
 */
#include "model/SetupRemediation.h"
#include "model/SetupRemediationKind.h"

#include "support/EveryFix.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace tovr;
using namespace tovr::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The badge is the only part callers vary, so the detail wording can be checked with an empty
// badge.
AgentSkill sampleSkill(QString badge = u"Keeps notes tidy"_s) {
    return {u"tidy-notes"_s,
            u"Tidy notes"_s,
            std::move(badge),
            AgentSkill::Source::bundle(u"tidy-notes"_s),
            false,
            false};
}

// Only the connection varies, so addMCPServer equality can be compared across connection kinds and
// keys.
MCPServer sampleServer(MCPServer::Connection connection) {
    return {u"search"_s, u"Web search"_s,      u"https://search.example/mcp"_s, u"Searches."_s,
            {},          std::move(connection)};
}

} // namespace

// Every kind, in order, says what it does in words of its own: the sheet, the log and the
// usage events tell fixes apart by these.
TEST(SetupRemediation, EveryKindHasItsOwnIdTitleDetailAndKey) {
    QList<int> kinds;
    QSet<QString> titles, keys;
    for (const auto& fix : everyFix()) {
        SCOPED_TRACE(fix.id().toStdString());
        // Only the first remediation of each run is checked and counted. A kind out of order or
        // repeated after a gap would break the index check at the end.
        if (!kinds.isEmpty() && kinds.last() == int(fix.kind()))
            continue; // another payload of the same kind
        kinds << int(fix.kind());
        for (const QString& text : {fix.id(), fix.title(), fix.analyticsKey()})
            EXPECT_FALSE(text.trimmed().isEmpty());
        EXPECT_FALSE(fix.id().contains(' '));
        // A detail, where there is one, is a sentence.
        EXPECT_TRUE(fix.detail().isEmpty() || fix.detail().endsWith('.') ||
                    fix.detail().endsWith(".)"))
            << fix.detail().toStdString();
        EXPECT_FALSE(fix.detail().contains('{')); // no placeholder left unfilled
        titles << fix.title();
        keys << fix.id();
        // setupAction() must carry exactly this remediation's id, title, detail and verify policy.
        EXPECT_EQ(fix.setupAction(),
                  (SetupAction{fix.id(), fix.title(), fix.detail(), fix.verifyPolicy()}));
    }
    // Sets drop duplicates, so equal sizes mean no two kinds share a title or an id.
    EXPECT_EQ(titles.size(), kinds.size());
    EXPECT_EQ(keys.size(), kinds.size());
    // githubAuth is taken as the last kind. The kinds seen must run from 0 up to it with none
    // skipped, each at its own index.
    ASSERT_EQ(kinds.size(), int(SetupRemediationKind::githubAuth) + 1);
    for (int i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(kinds[i], i);
}

TEST(SetupRemediation, RepairPathNamesClaudeWhateverTheDirectory) {
    const auto fix = SetupRemediation::repairPath(u"/opt/tools/bin"_s);
    // The id embeds the directory after a colon, while the title does not depend on the directory.
    EXPECT_EQ(fix.id(), u"path-repair:/opt/tools/bin"_s);
    EXPECT_EQ(fix.title(), u"Fix your PATH so `claude` is found"_s);
}

TEST(SetupRemediation, EqualityIsStructuralNotById) {
    const auto withFolder = SetupRemediation::createProject(ProjectTemplate::coding, u"/x"_s);
    const auto withoutFolder = SetupRemediation::createProject(ProjectTemplate::coding);
    // Both remediations share an id but differ in the optional folder, so comparison must look at
    // the payload.
    EXPECT_EQ(withFolder.id(), withoutFolder.id());
    EXPECT_NE(withFolder, withoutFolder);
    EXPECT_EQ(withoutFolder, SetupRemediation::createProject(ProjectTemplate::coding));

    const auto keyless = sampleServer(MCPServer::Connection::keylessOptionalKey());
    // Adding a key, changing the optional-key placeholder, or using another connection kind each
    // make the remediation unequal.
    EXPECT_NE(SetupRemediation::addMCPServer(keyless),
              SetupRemediation::addMCPServer(keyless, u"key"_s));
    EXPECT_NE(SetupRemediation::addMCPServer(keyless),
              SetupRemediation::addMCPServer(
                  sampleServer(MCPServer::Connection::keylessOptionalKey(u"{key}"_s))));
    EXPECT_NE(SetupRemediation::addMCPServer(keyless),
              SetupRemediation::addMCPServer(sampleServer(MCPServer::Connection::oauth())));

    auto fetched = sampleSkill();
    fetched.source = AgentSkill::Source::fetch(u"o/r"_s, u"."_s, u"abc"_s);
    EXPECT_NE(SetupRemediation::installSkill(sampleSkill()),
              SetupRemediation::installSkill(fetched));
    EXPECT_NE(SetupRemediation::configureGit(u"A"_s, u"a@x"_s),
              SetupRemediation::configureGit(u"A"_s, u"b@x"_s));
    EXPECT_NE(SetupRemediation::installZed(), SetupRemediation::installVSCode());
}

TEST(SetupRemediation, AnEmptyBadgeKeepsTheDashAndFullStop) {
    // The detail is composed from the skill's title and badge, with no special case when the badge
    // is empty.
    EXPECT_EQ(SetupRemediation::installSkill(sampleSkill(QString())).detail(),
              u"We'll add the Tidy notes skill to your AI agents — ."_s);
}
