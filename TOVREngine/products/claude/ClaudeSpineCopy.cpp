#include "products/claude/ClaudeSpineCopy.h"

#include "model/SpineCopyProviding.h"
#include "model/stages/SharedStage.h"

#include <QHash>

namespace tovr {

namespace {

// The product's own stages; the shared stages' screens are theirs (model/stages/).
const QHash<QString, SpineScreenCopy>& screens() {
    static const QHash<QString, SpineScreenCopy> table{
        {"clt", SharedStage::screenOf(
                    "Apple's Command Line Tools", "Install the Command Line Tools",
                    "Homebrew and Git need Apple's Command Line Tools. We'll download and "
                    "install them for you — it can take several minutes, and macOS will ask "
                    "for your password once.")},
        {"homebrew", SharedStage::screenOf(
                         "The Homebrew package manager", "Install Homebrew?",
                         "Homebrew provides important developer tools and we use it to install "
                         "Claude.")},
        {"claude-cli",
         SharedStage::screenOf("AI coding tools", "Install Claude Code CLI",
                               "Claude Code CLI runs in your terminal for AI-assisted coding. This "
                               "app installs it with Homebrew and checks that it runs.")},
        {"warp", SharedStage::screenOf(
                     "The terminal for the command line", "Install Warp, a better terminal",
                     "You'll need a terminal to run Claude Code CLI. We suggest Warp, a fast "
                     "terminal with AI to help learn and remember commands. Lumbrook "
                     "recommends it.")},
        {"claude-desktop",
         SharedStage::screenOf("AI desktop", "Add Claude Desktop",
                               "The GUI app is a useful companion for the Claude Code CLI. Try "
                               "both. This app installs it with Homebrew.")},
    };
    return table;
}

} // namespace

std::optional<SpineScreenCopy> ClaudeSpineCopy::screen(const QString& domainID) {
    const auto& table = screens();
    if (const auto it = table.find(domainID); it != table.end())
        return *it;
    if (const auto* shared = SharedStage::find(domainID))
        return shared->screen;
    return std::nullopt;
}

QString ClaudeSpineCopy::statusText(const QString& domainID,
                                    SetupDiagnosisClassification classification) {
    static const QHash<QString, QString> names{{"clt", "Command Line Tools"},
                                               {"homebrew", "Homebrew"},
                                               {"claude-cli", "Claude Code"},
                                               {"warp", "Warp"},
                                               {"claude-desktop", "Claude Desktop"}};
    return names.value(domainID, domainID) + QStringLiteral(": ") + setupStatusWord(classification);
}

} // namespace tovr
