#pragma once

#include <QString>

namespace tovr {

// What one kind of Java-flow fix is, in one row: its wording, its telemetry key and how it
// ends. Adding a kind is adding a case, its payload and its row.
struct RemediationKind {
    // The fixes, in the order of the table's rows (and of the payloads of `Remediation`).
    enum class Kind {
        installTemurinViaBrew,
        installViaSDKMAN,
        installViaMise,
        installViaPKG,
        installViaPKGThenJEnv,
        writeJavaHomeToZprofile,
        setJavaHomeViaSDKMAN,
        setJavaHomeViaMise,
        setJavaHomeViaJenv,
        keepCurrentLegacyJava,
        installHomebrewThenTemurin,
        installWarpViaBrew,
        installHomebrewThenWarp,
        installHomebrew, // the last case: the table's row count follows it
    };

    // What a fresh `java -version` checks after the fix ran.
    enum class Verifies {
        nothing,     // not about Java: the fix ends on the completion screen
        javaInstall, // a JDK runs; JAVA_HOME may still be missing
        javaHome,    // a JDK runs and JAVA_HOME is set
    };

    Kind kind;
    // The id's start; the payload's text completes it.
    const char* idPrefix;
    // The button title.
    const char* title;
    // The paragraph under the title; "%1" stands for the payload's text.
    const char* explanation;
    // The progress screen's header ("%1": the payload's text) and the line under it.
    const char* progressTitle;
    const char* progressSubtitle = "";
    // The progress screen's sentence once the fix succeeded.
    const char* successMessage;
    // The telemetry key, sent as "method".
    const char* method;
    Verifies verifies;
    // Shown as a diff of ~/.zprofile for the user to apply, rather than run as a stream.
    bool reviewedInZprofile = false;

    static const RemediationKind& of(Kind kind);
    // `text` with "%1" replaced by `payload`; unchanged when it has none.
    static QString filled(const char* text, const QString& payload);
};

} // namespace tovr
