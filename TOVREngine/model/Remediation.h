/*
 * Remediation is a closed set of fixes, held as a variant of payload structs with one struct per
 * RemediationKind::Kind. Values come only from the static factories, because the constructor is
 * private. kind() is the variant's index cast to Kind, and row() uses that kind to fetch the fixed
 * texts that id(), title() and explanation() are built from. Code that needs the payload either
 * calls as<Case>() or visits value().
 */
#pragma once

#include "model/RemediationKind.h"

#include <QString>

#include <variant>

namespace tovr {

// One fix the Java diagnosis flow can offer and run. JDK paths are absolute folder paths.
class Remediation {
public:
    using Kind = RemediationKind::Kind;

    struct InstallTemurinViaBrew {
        QString cask;
        bool operator==(const InstallTemurinViaBrew&) const = default;
    };
    // The SDKMAN candidate is used as payload text unchanged and fills the %1 in this kind's
    // explanation.
    struct InstallViaSDKMAN {
        QString candidate;
        bool operator==(const InstallViaSDKMAN&) const = default;
    };
    // Likewise, the Mise version fills the %1 of `mise install java@%1`.
    struct InstallViaMise {
        QString version;
        bool operator==(const InstallViaMise&) const = default;
    };
    struct InstallViaPKG {
        qint64 version = 0; // Java major version
        bool operator==(const InstallViaPKG&) const = default;
    };
    struct InstallViaPKGThenJEnv {
        qint64 version = 0; // Java major version
        bool operator==(const InstallViaPKGThenJEnv&) const = default;
    };
    struct WriteJavaHomeToZprofile {
        QString jdkPath;
        bool operator==(const WriteJavaHomeToZprofile&) const = default;
    };
    struct SetJavaHomeViaSDKMAN {
        QString candidate;
        bool operator==(const SetJavaHomeViaSDKMAN&) const = default;
    };
    struct SetJavaHomeViaMise {
        QString version;
        bool operator==(const SetJavaHomeViaMise&) const = default;
    };
    // The only payload with two fields; its payload text is the major version, a colon, then the
    // path.
    struct SetJavaHomeViaJenv {
        QString jdkPath;
        qint64 majorVersion = 0;
        bool operator==(const SetJavaHomeViaJenv&) const = default;
    };
    struct KeepCurrentLegacyJava {
        QString jdkPath;
        bool operator==(const KeepCurrentLegacyJava&) const = default;
    };
    // Payload text is this cask, and the id prefix is "homebrew+brew:".
    struct InstallHomebrewThenTemurin {
        QString temurinCask;
        bool operator==(const InstallHomebrewThenTemurin&) const = default;
    };
    struct InstallWarpViaBrew {
        QString cask;
        bool operator==(const InstallWarpViaBrew&) const = default;
    };
    struct InstallHomebrewThenWarp {
        QString warpCask;
        bool operator==(const InstallHomebrewThenWarp&) const = default;
    };
    // No payload, so its payload text is empty and its id is the bare row prefix.
    struct InstallHomebrew {
        bool operator==(const InstallHomebrew&) const = default;
    };

    using Value = std::variant<InstallTemurinViaBrew, InstallViaSDKMAN, InstallViaMise,
                               InstallViaPKG, InstallViaPKGThenJEnv, WriteJavaHomeToZprofile,
                               SetJavaHomeViaSDKMAN, SetJavaHomeViaMise, SetJavaHomeViaJenv,
                               KeepCurrentLegacyJava, InstallHomebrewThenTemurin,
                               InstallWarpViaBrew, InstallHomebrewThenWarp, InstallHomebrew>;

    static Remediation installTemurinViaBrew(QString cask) {
        return Remediation(InstallTemurinViaBrew{std::move(cask)});
    }
    static Remediation installViaSDKMAN(QString candidate) {
        return Remediation(InstallViaSDKMAN{std::move(candidate)});
    }
    static Remediation installViaMise(QString version) {
        return Remediation(InstallViaMise{std::move(version)});
    }
    // Stores the number as given; nothing here checks that it is a real Java major version.
    static Remediation installViaPKG(qint64 version) { return Remediation(InstallViaPKG{version}); }
    static Remediation installViaPKGThenJEnv(qint64 version) {
        return Remediation(InstallViaPKGThenJEnv{version});
    }
    static Remediation writeJavaHomeToZprofile(QString jdkPath) {
        return Remediation(WriteJavaHomeToZprofile{std::move(jdkPath)});
    }
    static Remediation setJavaHomeViaSDKMAN(QString candidate) {
        return Remediation(SetJavaHomeViaSDKMAN{std::move(candidate)});
    }
    static Remediation setJavaHomeViaMise(QString version) {
        return Remediation(SetJavaHomeViaMise{std::move(version)});
    }
    static Remediation setJavaHomeViaJenv(QString jdkPath, qint64 majorVersion) {
        return Remediation(SetJavaHomeViaJenv{std::move(jdkPath), majorVersion});
    }
    static Remediation keepCurrentLegacyJava(QString jdkPath) {
        return Remediation(KeepCurrentLegacyJava{std::move(jdkPath)});
    }
    static Remediation installHomebrewThenTemurin(QString temurinCask) {
        return Remediation(InstallHomebrewThenTemurin{std::move(temurinCask)});
    }
    static Remediation installWarpViaBrew(QString cask) {
        return Remediation(InstallWarpViaBrew{std::move(cask)});
    }
    static Remediation installHomebrewThenWarp(QString warpCask) {
        return Remediation(InstallHomebrewThenWarp{std::move(warpCask)});
    }
    static Remediation installHomebrew() { return Remediation(InstallHomebrew{}); }

    // A pointer to the payload when the value holds Case, otherwise null.
    template <class Case> const Case* as() const { return std::get_if<Case>(&value_); }
    // The whole variant, for std::visit when every case must be handled.
    const Value& value() const { return value_; }
    // The payloads stand in the order of the kinds.
    Kind kind() const { return static_cast<Kind>(value_.index()); }
    // A reference into the constant table of rows, valid for the life of the program.
    const RemediationKind& row() const { return RemediationKind::of(kind()); }
    // The payload as the id, the explanation and the progress header write it.
    QString payloadText() const;

    // Stable identity for lists and usage events. The two Homebrew cask installs share
    // the "brew:" prefix, so they give the same id for the same cask.
    QString id() const;
    // The row's title decoded from UTF-8; the payload never appears in it.
    QString title() const;
    QString explanation() const;

    // Equal only for the same case with equal payloads, so installTemurinViaBrew and
    // installWarpViaBrew with the same cask share an id yet compare unequal.
    bool operator==(const Remediation&) const = default;

private:
    // Private, so every value comes from a factory and holds exactly one case.
    explicit Remediation(Value value) : value_(std::move(value)) {}
    Value value_;
};

} // namespace tovr
