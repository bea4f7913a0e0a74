/*
 * Supplies the Claude product's stage screens and status lines. A static table holds screens for
 * its five primary stages. screen() looks there first and falls back to the shared stages, so a
 * stage found in both gets the product's wording. statusText names the same five stages and uses
 * the raw id for any other stage.
 */
#include "products/claude/ClaudeSpineCopy.h"

#include "model/SpineCopyProviding.h"
#include "model/stages/SharedStage.h"

#include <QHash>

namespace tovr {

namespace {

// The product's own stages; the shared stages' screens are theirs (model/stages/).
const QHash<StageID, SpineScreenCopy>& screens() {
    // Filled once, on first use. The keys match the first five slots of
    // ClaudeSpineProvider::stageSlots.
    static const QHash<StageID, SpineScreenCopy> table{
        {StageID::clt, SharedStage::screenOf(
                           "Apple's Command Line Tools", "Install the Command Line Tools",
                           "Homebrew and Git need Apple's Command Line Tools. We'll download and "
                           "install them for you — it can take several minutes, and macOS will ask "
                           "for your password once.")},
        {StageID::homebrew,
         SharedStage::screenOf(
             "The Homebrew package manager", "Install Homebrew?",
             "Homebrew provides important developer tools and we use it to install "
             "Claude.")},
        {StageID::claudeCli,
         SharedStage::screenOf("AI coding tools", "Install Claude Code CLI",
                               "Claude Code CLI runs in your terminal for AI-assisted coding. This "
                               "app installs it with Homebrew and checks that it runs.")},
        {StageID::warp,
         SharedStage::screenOf(
             "The terminal for the command line", "Install Warp, a better terminal",
             "You'll need a terminal to run Claude Code CLI. We suggest Warp, a fast "
             "terminal with AI to help learn and remember commands. Lumbrook "
             "recommends it.")},
        {StageID::claudeDesktop,
         SharedStage::screenOf("AI desktop", "Add Claude Desktop",
                               "The GUI app is a useful companion for the Claude Code CLI. Try "
                               "both. This app installs it with Homebrew.")},
    };
    return table;
}

} // namespace

std::optional<SpineScreenCopy> ClaudeSpineCopy::screen(const QString& domainID) {
    // An id that does not parse as a StageID gives an empty optional. The table lookup is then
    // skipped, but the shared-stage search still runs on the raw string.
    const auto stage = fromRaw<StageID>(domainID);
    const auto& table = screens();
    if (const auto it = stage ? table.find(*stage) : table.end(); it != table.end())
        return *it;
    // The shared stages are found by their raw id, so an id that is not a StageID can still get a
    // screen here.
    if (const auto* shared = SharedStage::find(domainID))
        return shared->screen;
    return std::nullopt;
}

QString ClaudeSpineCopy::statusText(const QString& domainID,
                                    SetupDiagnosisClassification classification) {
    static const QHash<StageID, QString> names{{StageID::clt, "Command Line Tools"},
                                               {StageID::homebrew, "Homebrew"},
                                               {StageID::claudeCli, "Claude Code"},
                                               {StageID::warp, "Warp"},
                                               {StageID::claudeDesktop, "Claude Desktop"}};
    const auto stage = fromRaw<StageID>(domainID);
    // Example: "clt" gives "Command Line Tools: <word>". "git" parses but has no name in the
    // table, so it gives "git: <word>", and an unparsed id is used as it is.
    const QString name = stage ? names.value(*stage, domainID) : domainID;
    return name + QStringLiteral(": ") + setupStatusWord(classification);
}

} // namespace tovr
