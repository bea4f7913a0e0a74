/*
 * Checks two catalogues. The skill list is filtered by a boolean flag, and the test pins its
 * order, its preselection, a pinned fetch source and the text of a remediation. The server list
 * must give each entry an https URL and a summary, must have no repeated slugs, and must include
 * both the keyless and the sign-in connection kind.
 */
#include "model/SetupRemediation.h"
#include "model/catalogues/AgentSkill.h"
#include "model/catalogues/ClaudeStageCatalog.h"

#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tovr;
using namespace Qt::Literals::StringLiterals;

TEST(SkillAndServerCatalogues, SkillsLeaveOutDeveloperOnlyUnlessAsked) {
    // Reduces a skill list to its slugs, so that order and membership are compared in one equality
    // check.
    const auto slugs = [](const QList<AgentSkill>& skills) {
        QStringList s;
        for (const auto& skill : skills)
            s << skill.slug;
        return s;
    };
    // Without the flag the catalog holds two entries. Passing true appends a third at the end, so
    // indexes 0 to 2 below follow that order.
    EXPECT_EQ(slugs(AgentSkill::catalog(false)),
              (QStringList{u"avoid-ai-writing"_s, u"downloads-cleanup"_s}));
    const auto all = AgentSkill::catalog(true);
    EXPECT_EQ(slugs(all),
              (QStringList{u"avoid-ai-writing"_s, u"downloads-cleanup"_s, u"skill-creator"_s}));
    EXPECT_TRUE(all[0].preselected);
    // The third skill is fetched from a repository path pinned to one exact commit, so any change
    // to that pin must update this expectation.
    EXPECT_EQ(all[2].source,
              AgentSkill::Source::fetch(u"anthropics/skills"_s, u"skills/skill-creator"_s,
                                        u"57546260929473d4e0d1c1bb75297be2fdfa1949"_s));
    // The remediation detail joins the skill's display name with its effects, separated by a
    // middle dot.
    EXPECT_EQ(SetupRemediation::installSkill(all[1]).detail(),
              u"We'll add the Downloads cleanup skill to your AI agents — Moves files · Preview "
              "first."_s);
}

TEST(SkillAndServerCatalogues, MCPServersAreRemoteWithBothConnectionKinds) {
    const auto servers = ClaudeStageCatalog().mcpServers();
    ASSERT_FALSE(servers.isEmpty());
    QSet<QString> slugs;
    bool keyless = false;
    bool oauth = false;
    for (const auto& server : servers) {
        SCOPED_TRACE(server.slug.toStdString());
        slugs.insert(server.slug);
        EXPECT_EQ(QUrl(server.url).scheme(), u"https"_s);
        EXPECT_FALSE(server.summary.isEmpty());
        // Any connection that is not the keyless kind takes the else branch, so every other kind
        // is checked against the sign-in wording.
        if (const auto* key = server.connection.as<MCPServer::Connection::KeylessOptionalKey>()) {
            keyless = true;
            // The key URL template is optional. When it is present, it must extend the server's
            // own URL and hold exactly one {key} placeholder.
            if (key->keyURLTemplate) {
                EXPECT_TRUE(key->keyURLTemplate->startsWith(server.url));
                EXPECT_EQ(key->keyURLTemplate->count(u"{key}"_s), 1);
            }
        } else {
            oauth = true;
            EXPECT_TRUE(SetupRemediation::addMCPServer(server).detail().endsWith(
                u"then you sign in inside Claude or Codex to finish."_s));
        }
    }
    // The set drops duplicates, so equal sizes mean that no slug repeats.
    EXPECT_EQ(slugs.size(), servers.size());
    EXPECT_TRUE(keyless);
    EXPECT_TRUE(oauth);
}
