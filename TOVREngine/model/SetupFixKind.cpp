#include "model/SetupFixKind.h"

#include "model/catalogues/LanguageRow.h"

#include <cstddef>
#include <iterator>

namespace tovr {

namespace {

using K = SetupFixKind::Kind;
using R = SetupFixKind::Runs;
using F = SetupFixKind::FollowUp;
constexpr auto kLocal = VerifyPolicy::localVerification;

// In the order of SetupFixKind::Kind.
constexpr SetupFixKind kKinds[] = {
    {.kind = K::repairPath,
     .id = "path-repair:",
     .title = "Fix your PATH so `claude` is found",
     .analyticsKey = "zprofile_write",
     .runs = R::pathRepair,
     .verifyPolicy = kLocal,
     .successEvent = "claude_path_repaired"},
    {.kind = K::createProject,
     .id = "example:",
     .analyticsKey = "template_copy",
     .runs = R::project},
    {.kind = K::installSkill, .id = "skill:", .analyticsKey = "skill_install", .runs = R::skill},
    {.kind = K::addMCPServer, .id = "mcp:", .analyticsKey = "mcp_add", .runs = R::mcpServer},
    {.kind = K::configureGit,
     .id = "git:config",
     .title = "Save your Git name and email",
     .detail = "We'll set your name and email with `git config --global`, and a couple of "
               "sensible defaults.",
     .analyticsKey = "git_config",
     .runs = R::gitConfig},
    {.kind = K::installCommandLineTools,
     .id = "clt",
     .title = "Install Command Line Tools",
     .analyticsKey = "softwareupdate",
     .runs = R::commandLineTools},
    {.kind = K::installHomebrew,
     .id = "homebrew",
     .title = "Install Homebrew (recommended)",
     .detail = "We'll run the official Homebrew install script. macOS will prompt for your "
               "password (three times, as needed).",
     .analyticsKey = "homebrew",
     .runs = R::homebrew},
    {.kind = K::installClaudeCLI,
     .id = "brew:claude-code@latest",
     .title = "Install Claude Code CLI (recommended)",
     .detail = "We'll run `brew install --cask %1` so Claude Code stays updatable under "
               "Homebrew, then verify `claude --version` runs.",
     .analyticsKey = "brew",
     .runs = R::cask,
     .package = "claude-code@latest",
     .verifyPolicy = kLocal,
     .successEvent = "claude_cli_installed",
     .followUp = F::claudeAutoUpdate},
    {.kind = K::repairHomebrewPath,
     .id = "path-repair:homebrew",
     .title = "Fix your PATH so `brew` is found",
     .detail = "We'll add Homebrew to your PATH in `~/.zprofile` (after backing it up to "
               "`~/.zprofile.bak`) so your shell can find `brew`, then re-check in a fresh "
               "shell.",
     .analyticsKey = "zprofile_write",
     .runs = R::homebrewPathRepair,
     .verifyPolicy = kLocal},
    {.kind = K::installWarp,
     .id = "brew:warp",
     .title = "Install Warp (recommended)",
     .detail = "We'll install Warp via Homebrew — the modern, AI-assisted macOS terminal we "
               "recommend.",
     .analyticsKey = "brew",
     .runs = R::cask,
     .package = "warp"},
    {.kind = K::installClaudeDesktop,
     .id = "brew:claude",
     .title = "Install Claude Desktop (recommended)",
     .detail = "We'll run `brew install --cask %1` to install the Claude desktop app, then "
               "confirm it's present.",
     .analyticsKey = "brew",
     .runs = R::cask,
     .package = "claude",
     .verifyPolicy = kLocal,
     .successEvent = "claude_desktop_installed"},
    {.kind = K::installZed,
     .id = "brew:zed",
     .title = "Install Zed",
     .detail = "We'll run `brew install --cask %1` to install Zed, a native and fast editor.",
     .analyticsKey = "brew",
     .runs = R::cask,
     .package = "zed"},
    {.kind = K::installVSCode,
     .id = "brew:visual-studio-code",
     .title = "Install VS Code",
     .detail = "We'll run `brew install --cask %1` to install Visual Studio Code.",
     .analyticsKey = "brew",
     .runs = R::cask,
     .package = "visual-studio-code"},
    {.kind = K::installCodexCLI,
     .id = "brew:codex",
     .title = "Install Codex CLI",
     .detail = "We'll run `brew install --cask %1` to install the Codex CLI in your terminal.",
     .analyticsKey = "brew",
     .runs = R::cask,
     .package = "codex"},
    {.kind = K::installChatGPTDesktop,
     .id = "brew:chatgpt",
     .title = "Install ChatGPT Desktop",
     .detail = "We'll run `brew install --cask %1` to install the ChatGPT desktop app, which "
               "has OpenAI's Codex coding agent built in.",
     .analyticsKey = "brew",
     .runs = R::cask,
     .package = "chatgpt"},
    {.kind = K::configureShell,
     .id = "shell-config",
     .title = "Set up my shell",
     .detail = "We'll set up `~/.zprofile` (PATH), `~/.zshrc` (aliases and completions), and "
               "`~/.env` (API keys). Each file is backed up first, and nothing is overwritten.",
     .analyticsKey = "shell_config",
     .runs = R::shellConfig},
    {.kind = K::installUv,
     .id = "uv",
     .title = "Install Python (uv)",
     .detail = "We'll install uv (Astral's installer), use it to install Python, and add uv's "
               "`~/.local/bin` to your PATH.",
     .analyticsKey = "uv",
     .runs = R::uvScript},
    {.kind = K::installMise,
     .id = "brew:mise",
     .title = "Install mise (version manager)",
     .detail = "We'll install mise with Homebrew to manage Node and Ruby versions, and "
               "activate it in your shell.",
     .analyticsKey = "brew",
     .runs = R::formula,
     .package = "mise",
     .followUp = F::miseActivation},
    {.kind = K::installNodeViaMise,
     .id = "mise:",
     .title = "Install Node (via mise)",
     .detail = "We'll run `mise use -g %1` to install the latest LTS Node.",
     .analyticsKey = "mise",
     .runs = R::miseTool,
     .dependsOn = K::installMise},
    {.kind = K::installRubyViaMise,
     .id = "mise:",
     .title = "Install Ruby (via mise)",
     .detail = "We'll run `mise use -g %1` to install the latest Ruby.",
     .analyticsKey = "mise",
     .runs = R::miseTool,
     .dependsOn = K::installMise},
    {.kind = K::installRustViaMise,
     .id = "mise:",
     .title = "Install Rust (via mise)",
     .detail = "We'll run `mise use -g %1` to install Rust. mise uses rustup underneath, so "
               "cargo and rustc resolve through mise.",
     .analyticsKey = "mise",
     .runs = R::miseTool,
     .dependsOn = K::installMise},
    {.kind = K::installRustup,
     .id = "rustup",
     .title = "Install Rust (rustup)",
     .detail = "We'll install rustup (Rust's official installer) and the stable toolchain, and "
               "add `~/.cargo/bin` to your PATH.",
     .analyticsKey = "rustup",
     .runs = R::rustupScript},
    {.kind = K::installTemurin,
     .id = "brew:temurin",
     .title = "Install Java (Temurin)",
     .detail = "We'll install the Temurin JDK with Homebrew (`%1` cask) and set JAVA_HOME.",
     .analyticsKey = "brew",
     .runs = R::cask,
     .package = "temurin",
     .followUp = F::javaHome,
     .recovery = SetupFixKind::Recovery::temurin},
    {.kind = K::documentEnvironment,
     .id = "env-doc",
     .title = "Document the setup for your AI agent",
     .analyticsKey = "env_doc",
     .runs = R::environmentNote},
    {.kind = K::installGh,
     .id = "brew:gh",
     .title = "Install the GitHub CLI",
     .detail = "We'll run `brew install %1` to install the GitHub CLI.",
     .analyticsKey = "brew",
     .runs = R::formula,
     .package = "gh"},
    {.kind = K::githubAuth,
     .id = "git:gh-auth",
     .title = "Sign in to GitHub",
     .detail = "We'll open GitHub sign-in in your browser, then set up Git so pushes don't ask "
               "for a password. We never see your GitHub password.",
     .analyticsKey = "gh_auth",
     .runs = R::signIn},
};

// Whether `kind` is the last, by a switch with no default: a kind added without its row is
// named here by the compiler, and the row count below follows the last.
constexpr bool isLastKind(K kind) {
    switch (kind) {
    case K::githubAuth:
        return true;
    case K::repairPath:
    case K::createProject:
    case K::installSkill:
    case K::addMCPServer:
    case K::configureGit:
    case K::installCommandLineTools:
    case K::installHomebrew:
    case K::installClaudeCLI:
    case K::repairHomebrewPath:
    case K::installWarp:
    case K::installClaudeDesktop:
    case K::installZed:
    case K::installVSCode:
    case K::installCodexCLI:
    case K::installChatGPTDesktop:
    case K::configureShell:
    case K::installUv:
    case K::installMise:
    case K::installNodeViaMise:
    case K::installRubyViaMise:
    case K::installRustViaMise:
    case K::installRustup:
    case K::installTemurin:
    case K::documentEnvironment:
    case K::installGh:
        return false;
    }
    return false;
}

constexpr bool inKindOrder() {
    if (!isLastKind(kKinds[std::size(kKinds) - 1].kind))
        return false;
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        if (static_cast<std::size_t>(kKinds[i].kind) != i)
            return false;
    return true;
}
static_assert(inKindOrder(), "one row per kind, in the order of SetupFixKind::Kind");

} // namespace

const SetupFixKind& SetupFixKind::of(SetupFixKind::Kind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

QString SetupFixKind::packageName() const {
    if (runs == Runs::miseTool)
        if (const LanguageRow* language = LanguageRow::installedThroughMise(kind))
            return QString::fromLatin1(language->toolSpec);
    return QString::fromLatin1(package);
}

} // namespace tovr
