#pragma once

#include "model/SetupAction.h"
#include "model/SetupRemediationKindFwd.h"
#include "model/VerifyPolicy.h"
#include "model/catalogues/AgentSkill.h"
#include "model/catalogues/MCPServer.h"
#include "model/catalogues/ProjectTemplate.h"

#include <QString>

#include <optional>
#include <variant>

namespace tovr {

// One fix the setup products can offer. Identified by `id()`; equality is structural (same
// kind, equal payloads), so two values may share an id and still differ.
class SetupRemediation {
public:
    using Kind = SetupRemediationKind;

    struct RepairPath {
        QString directory;
        bool operator==(const RepairPath&) const = default;
    };
    struct CreateProject {
        ProjectTemplate template_ = ProjectTemplate::simple; // `template` is a keyword
        std::optional<QString> destinationPath;
        bool operator==(const CreateProject&) const = default;
    };
    struct AddMCPServer {
        MCPServer server;
        std::optional<QString> apiKey;
        bool operator==(const AddMCPServer&) const = default;
    };
    struct ConfigureGit {
        QString name;
        QString email;
        bool operator==(const ConfigureGit&) const = default;
    };

    static SetupRemediation repairPath(QString directory);
    static SetupRemediation createProject(ProjectTemplate projectTemplate,
                                          std::optional<QString> destinationPath = {});
    static SetupRemediation installSkill(AgentSkill skill);
    static SetupRemediation addMCPServer(MCPServer server, std::optional<QString> apiKey = {});
    static SetupRemediation configureGit(QString name, QString email);
    // The fixes without payload; `ofKind` takes any of their kinds.
    static SetupRemediation ofKind(Kind kind) { return {kind}; }
    static SetupRemediation installCommandLineTools();
    static SetupRemediation installHomebrew();
    static SetupRemediation installClaudeCLI();
    static SetupRemediation repairHomebrewPath();
    static SetupRemediation installWarp();
    static SetupRemediation installClaudeDesktop();
    static SetupRemediation installZed();
    static SetupRemediation installVSCode();
    static SetupRemediation installCodexCLI();
    static SetupRemediation installChatGPTDesktop();
    static SetupRemediation configureShell();
    static SetupRemediation installUv();
    static SetupRemediation installMise();
    static SetupRemediation installNodeViaMise();
    static SetupRemediation installRubyViaMise();
    static SetupRemediation installRustViaMise();
    static SetupRemediation installRustup();
    static SetupRemediation installTemurin();
    static SetupRemediation documentEnvironment();
    static SetupRemediation installGh();
    static SetupRemediation githubAuth();

    Kind kind() const { return kind_; }
    // The payload of the kinds that carry one: RepairPath, CreateProject, AgentSkill,
    // AddMCPServer or ConfigureGit; null for any other kind.
    template <class Payload> const Payload* as() const { return std::get_if<Payload>(&payload_); }

    // The stable id: the key of render-policy tables, telemetry and failure records.
    QString id() const;
    QString title() const;
    QString detail() const; // may be empty
    QString analyticsKey() const;
    VerifyPolicy verifyPolicy() const;
    // The fix as a stage row.
    SetupAction setupAction() const;

    bool operator==(const SetupRemediation&) const = default;

private:
    using Payload = std::variant<std::monostate, RepairPath, CreateProject, AgentSkill,
                                 AddMCPServer, ConfigureGit>;
    SetupRemediation(Kind kind, Payload payload = {}) : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    Payload payload_;
};

} // namespace tovr
