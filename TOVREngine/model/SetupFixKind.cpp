#include "model/SetupFixKind.h"

#include "model/catalogues/LanguageRow.h"

#include <array>
#include <cstddef>

namespace tovr {

namespace {

using K = SetupFixKind::Kind;
constexpr auto kLocal = VerifyPolicy::localVerification;

// In the order of SetupFixKind::Kind.
constexpr std::array<SetupFixKind, setupFixKindCount> kKinds{{
    {.kind = K::repairPath,
     .id = "path-repair:",
     .title = "Fix your PATH so `claude` is found",
     .analyticsKey = "zprofile_write",
     .verifyPolicy = kLocal,
     .successEvent = "claude_path_repaired"},
    {.kind = K::createProject, .id = "example:", .analyticsKey = "template_copy"},
    {.kind = K::installSkill, .id = "skill:", .analyticsKey = "skill_install"},
    {.kind = K::addMCPServer, .id = "mcp:", .analyticsKey = "mcp_add"},
    {.kind = K::configureGit,
     .id = "git:config",
     .title = "Save your Git name and email",
     .detail = "We'll set your name and email with `git config --global`, and a couple of "
               "sensible defaults.",
     .analyticsKey = "git_config"},
    {.kind = K::installCommandLineTools,
     .id = "clt",
     .title = "Install Command Line Tools",
     .analyticsKey = "softwareupdate"},
    {.kind = K::installHomebrew,
     .id = "homebrew",
     .title = "Install Homebrew (recommended)",
     .detail = "We'll run the official Homebrew install script. macOS will prompt for your "
               "password (three times, as needed).",
     .analyticsKey = "homebrew"},
    {.kind = K::installClaudeCLI,
     .id = "brew:claude-code@latest",
     .title = "Install Claude Code CLI (recommended)",
     .detail = "We'll run `brew install --cask %1` so Claude Code stays updatable under "
               "Homebrew, then verify `claude --version` runs.",
     .analyticsKey = "brew",
     .package = "claude-code@latest",
     .verifyPolicy = kLocal,
     .successEvent = "claude_cli_installed"},
    {.kind = K::repairHomebrewPath,
     .id = "path-repair:homebrew",
     .title = "Fix your PATH so `brew` is found",
     .detail = "We'll add Homebrew to your PATH in `~/.zprofile` (after backing it up to "
               "`~/.zprofile.bak`) so your shell can find `brew`, then re-check in a fresh "
               "shell.",
     .analyticsKey = "zprofile_write",
     .verifyPolicy = kLocal},
    {.kind = K::installWarp,
     .id = "brew:warp",
     .title = "Install Warp (recommended)",
     .detail = "We'll install Warp via Homebrew — the modern, AI-assisted macOS terminal we "
               "recommend.",
     .analyticsKey = "brew",
     .package = "warp"},
    {.kind = K::installClaudeDesktop,
     .id = "brew:claude",
     .title = "Install Claude Desktop (recommended)",
     .detail = "We'll run `brew install --cask %1` to install the Claude desktop app, then "
               "confirm it's present.",
     .analyticsKey = "brew",
     .package = "claude",
     .verifyPolicy = kLocal,
     .successEvent = "claude_desktop_installed"},
    {.kind = K::installZed,
     .id = "brew:zed",
     .title = "Install Zed",
     .detail = "We'll run `brew install --cask %1` to install Zed, a native and fast editor.",
     .analyticsKey = "brew",
     .package = "zed"},
    {.kind = K::installVSCode,
     .id = "brew:visual-studio-code",
     .title = "Install VS Code",
     .detail = "We'll run `brew install --cask %1` to install Visual Studio Code.",
     .analyticsKey = "brew",
     .package = "visual-studio-code"},
    {.kind = K::installCodexCLI,
     .id = "brew:codex",
     .title = "Install Codex CLI",
     .detail = "We'll run `brew install --cask %1` to install the Codex CLI in your terminal.",
     .analyticsKey = "brew",
     .package = "codex"},
    {.kind = K::installChatGPTDesktop,
     .id = "brew:chatgpt",
     .title = "Install ChatGPT Desktop",
     .detail = "We'll run `brew install --cask %1` to install the ChatGPT desktop app, which "
               "has OpenAI's Codex coding agent built in.",
     .analyticsKey = "brew",
     .package = "chatgpt"},
    {.kind = K::configureShell,
     .id = "shell-config",
     .title = "Set up my shell",
     .detail = "We'll set up `~/.zprofile` (PATH), `~/.zshrc` (aliases and completions), and "
               "`~/.env` (API keys). Each file is backed up first, and nothing is overwritten.",
     .analyticsKey = "shell_config"},
    {.kind = K::installUv,
     .id = "uv",
     .title = "Install Python (uv)",
     .detail = "We'll install uv (Astral's installer), use it to install Python, and add uv's "
               "`~/.local/bin` to your PATH.",
     .analyticsKey = "uv"},
    {.kind = K::installMise,
     .id = "brew:mise",
     .title = "Install mise (version manager)",
     .detail = "We'll install mise with Homebrew to manage Node and Ruby versions, and "
               "activate it in your shell.",
     .analyticsKey = "brew",
     .package = "mise"},
    {.kind = K::installNodeViaMise,
     .id = "mise:",
     .title = "Install Node (via mise)",
     .detail = "We'll run `mise use -g %1` to install the latest LTS Node.",
     .analyticsKey = "mise",
     .dependsOn = K::installMise},
    {.kind = K::installRubyViaMise,
     .id = "mise:",
     .title = "Install Ruby (via mise)",
     .detail = "We'll run `mise use -g %1` to install the latest Ruby.",
     .analyticsKey = "mise",
     .dependsOn = K::installMise},
    {.kind = K::installRustViaMise,
     .id = "mise:",
     .title = "Install Rust (via mise)",
     .detail = "We'll run `mise use -g %1` to install Rust. mise uses rustup underneath, so "
               "cargo and rustc resolve through mise.",
     .analyticsKey = "mise",
     .dependsOn = K::installMise},
    {.kind = K::installRustup,
     .id = "rustup",
     .title = "Install Rust (rustup)",
     .detail = "We'll install rustup (Rust's official installer) and the stable toolchain, and "
               "add `~/.cargo/bin` to your PATH.",
     .analyticsKey = "rustup"},
    {.kind = K::installTemurin,
     .id = "brew:temurin",
     .title = "Install Java (Temurin)",
     .detail = "We'll install the Temurin JDK with Homebrew (`%1` cask) and set JAVA_HOME.",
     .analyticsKey = "brew",
     .package = "temurin"},
    {.kind = K::documentEnvironment,
     .id = "env-doc",
     .title = "Document the setup for your AI agent",
     .analyticsKey = "env_doc"},
    {.kind = K::installGh,
     .id = "brew:gh",
     .title = "Install the GitHub CLI",
     .detail = "We'll run `brew install %1` to install the GitHub CLI.",
     .analyticsKey = "brew",
     .package = "gh"},
    {.kind = K::githubAuth,
     .id = "git:gh-auth",
     .title = "Sign in to GitHub",
     .detail = "We'll open GitHub sign-in in your browser, then set up Git so pushes don't ask "
               "for a password. We never see your GitHub password.",
     .analyticsKey = "gh_auth"},
}};

constexpr bool inKindOrder() {
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i].kind != K(i))
            return false;
    return true;
}
static_assert(inKindOrder(), "one row per kind, in the order of SetupFixKind::Kind");

} // namespace

const SetupFixKind& SetupFixKind::of(SetupFixKind::Kind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

QString SetupFixKind::packageName() const {
    const QString spec = miseToolSpec();
    return spec.isEmpty() ? QString::fromLatin1(package) : spec;
}

QString SetupFixKind::miseToolSpec() const {
    const LanguageRow* language = LanguageRow::installedThroughMise(kind);
    return language ? QString::fromLatin1(language->toolSpec) : QString();
}

} // namespace tovr
