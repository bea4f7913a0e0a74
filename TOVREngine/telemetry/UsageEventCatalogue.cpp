/*
 * Builds the usage events the app reports, each as an event name plus a JSON object of properties
 * drawn from a profile, diagnosis, remediation, verify output, readiness check, audit or survey
 * answer. Functions that return a UsageEvent leave the sending to their caller, while the track
 * functions send at once through sendUsageEvent. Paths and free text pass through redactHomePath,
 * and free text is cut to a prefix before it goes into a property. Most optional values become
 * JSON null so the key stays present, but the network and disk checks leave missing values out. A
 * flag guarded by telemetryLock lets the recommendation card's event go out at most once per
 * process.
 */
#include "telemetry/UsageEventCatalogue.h"

#include <cmath>

namespace tovr {

namespace {

// Diagnosis messages and failure reasons are free text and may quote paths.
QString redactedPrefix(const QString& text, qsizetype limit) {
    // Redaction runs before the cut, so the limit counts characters of the redacted text and a
    // home path is replaced before truncation could split it.
    return stringPrefix(redactHomePath(text), limit);
}

// An absent optional becomes JSON null, so the key is still present; a present but empty string
// stays a string.
JSONValue stringOrNull(const std::optional<QString>& text) {
    return text ? JSONValue(*text) : JSONValue();
}

// Null when parseJavaMajorVersion finds no major version in the text.
JSONValue majorVersionOrNull(const QString& text) {
    const auto major = parseJavaMajorVersion(text);
    return major ? JSONValue(*major) : JSONValue();
}

// The reserve sizes the array once; order follows the input list.
JSONArray stringArray(const QStringList& texts) {
    JSONArray out;
    out.reserve(texts.size());
    for (const auto& text : texts)
        out.append(text);
    return out;
}

// Every enumerator has a case, so a compiler can flag a new one; unknown and any out-of-range
// value reach the final return.
QString architectureName(Architecture architecture) {
    switch (architecture) {
    case Architecture::appleSilicon:
        return QStringLiteral("arm64");
    case Architecture::intel:
        return QStringLiteral("x86_64");
    case Architecture::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// Same pattern as architectureName: other and unlisted values fall through to the final return.
QString shellName(const Shell& shell) {
    switch (shell.kind) {
    case Shell::Kind::zsh:
        return QStringLiteral("zsh");
    case Shell::Kind::bash:
        return QStringLiteral("bash");
    case Shell::Kind::fish:
        return QStringLiteral("fish");
    case Shell::Kind::other:
        break;
    }
    return QStringLiteral("other");
}

// The default empty properties serve events such as nps_shown that carry none.
void send(QString name, JSONObject properties = {}) {
    sendUsageEvent({std::move(name), std::move(properties)});
}

// The major version is parsed from the redacted excerpt, not from the full output, so the two
// properties always describe the same text.
JSONObject verifyPassedProperties(const QString& versionOutput) {
    const QString excerpt = javaVersionExcerpt(redactHomePath(versionOutput));
    return {{QStringLiteral("java_version_excerpt"), excerpt},
            {QStringLiteral("java_major_version"), majorVersionOrNull(excerpt)}};
}

// Only set, never cleared, in this file, so it stays true for the rest of the process once set.
bool recommendationCardShown = false; // guarded by telemetryLock()

} // namespace

QString toRaw(AuditStageOutcome outcome) {
    switch (outcome) {
    case AuditStageOutcome::rendered:
        return QStringLiteral("rendered");
    case AuditStageOutcome::skippedAlreadyOk:
        return QStringLiteral("skipped_already_ok");
    case AuditStageOutcome::skippedMissingBlocked:
        break;
    }
    // skippedMissingBlocked and any value outside the enum both end here.
    return QStringLiteral("skipped_missing_blocked");
}

UsageEvent appLaunchedEvent(const std::optional<SystemProfile>& profile) {
    if (!profile)
        return {QStringLiteral("app_launched"), {}};
    return {QStringLiteral("app_launched"),
            {
                {QStringLiteral("macos_major"), profile->macosVersion.majorVersion},
                {QStringLiteral("macos_minor"), profile->macosVersion.minorVersion},
                {QStringLiteral("arch"), architectureName(profile->architecture)},
                {QStringLiteral("shell"), shellName(profile->shell)},
                {QStringLiteral("has_homebrew"), profile->homebrewPrefix.has_value()},
                {QStringLiteral("has_sdkman"), profile->sdkmanRoot.has_value()},
                {QStringLiteral("has_mise"), profile->miseExecutable.has_value()},
                {QStringLiteral("has_jenv"), profile->jenvRoot.has_value()},
                {QStringLiteral("has_asdf"), profile->asdfRoot.has_value()},
                {QStringLiteral("has_xcode_clt"), profile->xcodeCommandLineToolsPath.has_value()},
            }};
}

void trackOutcomeReported(const QString& engineOutcome, const QString& selfReport) {
    send(QStringLiteral("outcome_reported"), {{QStringLiteral("engine_outcome"), engineOutcome},
                                              {QStringLiteral("self_report"), selfReport}});
}

// Same properties as outcome_reported; only the event name differs.
void trackClaudeOutcomeReported(const QString& engineOutcome, const QString& selfReport) {
    send(QStringLiteral("claude_outcome_reported"),
         {{QStringLiteral("engine_outcome"), engineOutcome},
          {QStringLiteral("self_report"), selfReport}});
}

UsageEvent claudeConflictSurfacedEvent(qint64 installCount) {
    return {QStringLiteral("claude_conflict_surfaced"),
            {{QStringLiteral("install_count"), installCount}}};
}

// Shares the diagnosis_reached name with setupDiagnosisReachedEvent but carries a different set of
// properties.
UsageEvent javaDiagnosisReachedEvent(const Diagnosis& diagnosis, const SystemProfile& profile) {
    const auto& jdks = profile.javaState.installedJDKs;
    const auto [code, reason] = diagnosisTelemetryCode(diagnosis);
    // Zero stands for unknown here: it stays 0 when no JDK was found or the first JDK's major
    // version could not be read.
    qint64 firstMajor = 0;
    if (!jdks.isEmpty())
        firstMajor = majorVersion(jdks.first()).value_or(0);
    JSONArray discovered;
    for (const auto& jdk : jdks)
        discovered.append(jdkTelemetryProperties(jdk));
    // current_java_home becomes null both when it is unset and when it is set to an empty string.
    const auto& home = profile.javaState.javaHomeInActiveShell;
    return {QStringLiteral("diagnosis_reached"),
            {
                {QStringLiteral("diagnosis"), code},
                {QStringLiteral("reason"), reason},
                {QStringLiteral("java_major_version"), firstMajor},
                {QStringLiteral("discovered_jdks"), discovered},
                {QStringLiteral("current_java_home"),
                 home && !home->isEmpty() ? JSONValue(redactHomePath(*home)) : JSONValue()},
            }};
}

UsageEvent setupDiagnosisReachedEvent(const QString& reason, qint64 fixableCount,
                                      qint64 blockedCount, const QStringList& terminalIDs) {
    // terminal_count is the size of the same list sent as terminals, so for ["a", "b"] it is 2 and
    // the two always agree.
    return {QStringLiteral("diagnosis_reached"),
            {
                {QStringLiteral("reason"), reason},
                {QStringLiteral("fixable_count"), fixableCount},
                {QStringLiteral("blocked_count"), blockedCount},
                {QStringLiteral("terminal_count"), terminalIDs.size()},
                {QStringLiteral("terminals"), stringArray(terminalIDs)},
            }};
}

// The method comes from the remediation's row, while the setup form below uses analyticsKey.
void trackRemediationApplied(const Remediation& remediation) {
    send(QStringLiteral("remediation_applied"),
         {{QStringLiteral("remediation_id"), telemetryRemediationID(remediation)},
          {QStringLiteral("method"), remediationMethodName(remediation)}});
}

void trackSetupRemediationApplied(const SetupRemediation& remediation) {
    send(QStringLiteral("remediation_applied"),
         {{QStringLiteral("remediation_id"), telemetryRemediationID(remediation)},
          {QStringLiteral("method"), remediation.analyticsKey()}});
}

// The Java and setup forms send identical properties; they differ only in the remediation type
// used for the ID.
void trackRemediationCompleted(const Remediation& remediation, qint64 exitCode) {
    send(QStringLiteral("remediation_completed"),
         {{QStringLiteral("remediation_id"), telemetryRemediationID(remediation)},
          {QStringLiteral("exit_code"), exitCode}});
}

void trackSetupRemediationCompleted(const SetupRemediation& remediation, qint64 exitCode) {
    send(QStringLiteral("remediation_completed"),
         {{QStringLiteral("remediation_id"), telemetryRemediationID(remediation)},
          {QStringLiteral("exit_code"), exitCode}});
}

UsageEvent javaRemediationFailedEvent(const Remediation& remediation, qint64 exitCode,
                                      const QString& reason) {
    // The failure reason is free text, so it is redacted and then cut to its first 160 characters.
    return {QStringLiteral("remediation_failed"),
            {{QStringLiteral("remediation_id"), telemetryRemediationID(remediation)},
             {QStringLiteral("exit_code"), exitCode},
             {QStringLiteral("reason"), redactedPrefix(reason, 160)}}};
}

UsageEvent setupRemediationFailedEvent(const SetupRemediation& remediation, qint64 exitCode,
                                       const QString& reason) {
    return {QStringLiteral("remediation_failed"),
            {{QStringLiteral("remediation_id"), telemetryRemediationID(remediation)},
             {QStringLiteral("exit_code"), exitCode},
             {QStringLiteral("reason"), redactedPrefix(reason, 160)}}};
}

UsageEvent verifyPassedEvent(const QString& versionOutput) {
    return {QStringLiteral("verify_passed"), verifyPassedProperties(versionOutput)};
}

// Extends the verify_passed properties with the chosen JDK path, redacted, under a separate event
// name.
UsageEvent verifyPassedWithLegacyEvent(const QString& versionOutput, const QString& chosenJDKPath) {
    JSONObject properties = verifyPassedProperties(versionOutput);
    properties.insert(QStringLiteral("chosen_path"), redactHomePath(chosenJDKPath));
    return {QStringLiteral("verify_passed_with_legacy"), properties};
}

// Unlike verify_passed it carries no major version, only the exit code and the redacted excerpt.
void trackVerifyFailed(const QString& versionOutput, qint32 exitCode) {
    send(QStringLiteral("verify_failed"), {{QStringLiteral("exit_code"), exitCode},
                                           {QStringLiteral("java_version_excerpt"),
                                            javaVersionExcerpt(redactHomePath(versionOutput))}});
}

// Shares verify_failed with trackVerifyFailed but sends the engine outcome instead of an excerpt.
void trackEngineVerifyFailed(const QString& engineOutcome, qint64 exitCode) {
    send(QStringLiteral("verify_failed"), {{QStringLiteral("engine_outcome"), engineOutcome},
                                           {QStringLiteral("exit_code"), exitCode}});
}

void trackChooserShown(const QString& screen, qint64 defaultOffered) {
    send(QStringLiteral("chooser_shown"),
         {{QStringLiteral("screen"), screen}, {QStringLiteral("default_offered"), defaultOffered}});
}

UsageEvent npsSubmittedEvent(qint64 score, const std::optional<QString>& reason) {
    // Whitespace is trimmed first; a blank or whitespace-only reason becomes null, and any other
    // is cut to 500 characters, so "  slow  " is sent as "slow".
    std::optional<QString> trimmed;
    if (reason) {
        const QString text = reason->trimmed();
        if (!text.isEmpty())
            trimmed = stringPrefix(text, 500);
    }
    return {QStringLiteral("nps_submitted"),
            {{QStringLiteral("score"), score}, {QStringLiteral("reason"), stringOrNull(trimmed)}}};
}

void trackNextStepSelected(const QString& nextStep, const QString& outcome,
                           const std::optional<QString>& goal, const QString& surface) {
    // An absent goal becomes null, while the other three are always strings.
    send(QStringLiteral("next_step_selected"), {{QStringLiteral("next_step"), nextStep},
                                                {QStringLiteral("outcome"), outcome},
                                                {QStringLiteral("goal"), stringOrNull(goal)},
                                                {QStringLiteral("surface"), surface}});
}

void trackBuildIntentPromptShown(BuildIntentSurface surface) {
    send(QStringLiteral("build_intent_prompt_shown"),
         {{QStringLiteral("surface"), toRaw(surface)}});
}

void trackBuildIntentOptedIn(BuildIntentSurface surface) {
    send(QStringLiteral("build_intent_opted_in"), {{QStringLiteral("surface"), toRaw(surface)}});
}

UsageEvent networkCheckEvent(const NetworkReadinessResult& result) {
    JSONObject properties{{QStringLiteral("verdict"), toRaw(result.verdict)},
                          {QStringLiteral("endpoints_reachable"), result.endpointsReachable},
                          {QStringLiteral("endpoints_total"), result.endpointsTotal}};
    // std::round goes half away from zero.
    if (result.downMbps)
        properties.insert(QStringLiteral("down_mbps"), std::round(*result.downMbps * 10) / 10);
    // Missing speed or estimate is left out of the properties rather than sent as null.
    if (result.estimatedInstallSeconds)
        properties.insert(QStringLiteral("estimated_install_seconds"),
                          *result.estimatedInstallSeconds);
    return {QStringLiteral("network_check"), properties};
}

UsageEvent networkWarningActionEvent(const QString& action, NetworkVerdict verdict) {
    return {QStringLiteral("network_warning_action"),
            {{QStringLiteral("action"), action}, {QStringLiteral("verdict"), toRaw(verdict)}}};
}

UsageEvent diskSpaceCheckEvent(const DiskReadinessResult& result) {
    // Bytes become decimal gigabytes rounded to the nearest whole number: 2,600,000,000 gives 3
    // and 400,000,000 gives 0.
    const auto gigabytes = [](qint64 bytes) { return std::llround(double(bytes) / 1e9); };
    JSONObject properties{{QStringLiteral("verdict"), toRaw(result.verdict)},
                          {QStringLiteral("worst_case_gb"), gigabytes(result.worstCaseBytes)},
                          {QStringLiteral("headroom_gb"), gigabytes(result.headroomBytes)}};
    // available_gb is left out when the available space is unknown.
    if (result.availableBytes)
        properties.insert(QStringLiteral("available_gb"), gigabytes(*result.availableBytes));
    return {QStringLiteral("disk_space_check"), properties};
}

UsageEvent diskWarningActionEvent(const QString& action, DiskVerdict verdict) {
    return {QStringLiteral("disk_warning_action"),
            {{QStringLiteral("action"), action}, {QStringLiteral("verdict"), toRaw(verdict)}}};
}

UsageEvent auditReachedEvent(const SystemProfile& profile, AuditEntry entry) {
    // The counts and the arrays are built from the same two lists, so each count matches its
    // array's length.
    const QStringList aiTools = profile.aiTooling.detectedIDs();
    const QStringList terminals = profile.terminals.detectedIDs();
    return {QStringLiteral("audit_reached"),
            {
                {QStringLiteral("ai_tool_count"), aiTools.size()},
                {QStringLiteral("terminal_count"), terminals.size()},
                {QStringLiteral("ai_tools"), stringArray(aiTools)},
                {QStringLiteral("terminals"), stringArray(terminals)},
                {QStringLiteral("entry"), toRaw(entry)},
            }};
}

UsageEvent auditStageOutcomeEvent(const QString& stageID, AuditStageOutcome outcome) {
    return {QStringLiteral("audit_stage_outcome"),
            {{QStringLiteral("stage_id"), stageID}, {QStringLiteral("outcome"), toRaw(outcome)}}};
}

void trackAuditOutboundClicked(const QString& tool, const QUrl& url) {
    send(QStringLiteral("audit_outbound_clicked"),
         {{QStringLiteral("tool"), tool},
          {QStringLiteral("url"), QString::fromUtf8(url.toEncoded())}});
}

std::mutex& telemetryLock() {
    // A function-local static is built on first use, and C++ makes that initialisation
    // thread-safe.
    static std::mutex lock;
    return lock;
}

bool trackRecommendationCardShown() {
    {
        std::lock_guard guard(telemetryLock());
        // The exchange returns the old value and sets it to true: the first caller sees false and
        // goes on to send, and every later caller returns false at once.
        if (std::exchange(recommendationCardShown, true))
            return false;
    }
    // The send runs after the guard's scope closes, so sendUsageEvent is not called while the lock
    // is held.
    send(QStringLiteral("nps_shown"));
    return true;
}

JSONObject jdkTelemetryProperties(const JDKInfo& jdk) {
    const auto major = majorVersion(jdk);
    // The major version is null when unknown, and the vendor is null when empty.
    return {{QStringLiteral("path"), redactHomePath(jdk.path)},
            {QStringLiteral("major_version"), major ? JSONValue(*major) : JSONValue()},
            {QStringLiteral("vendor"), jdk.vendor.isEmpty() ? JSONValue() : JSONValue(jdk.vendor)}};
}

std::pair<QString, QString> diagnosisTelemetryCode(const Diagnosis& diagnosis) {
    // Each known kind maps to a fixed code and a fixed reason; only unknown carries the diagnosis'
    // own reason, redacted and cut to 120 characters.
    switch (diagnosis.kind()) {
    case Diagnosis::Kind::D1_NoJDK:
        return {QStringLiteral("D1_NoJDK"), QStringLiteral("no JDK installed")};
    case Diagnosis::Kind::D2_HomeUnset:
        return {QStringLiteral("D2_HomeUnset"), QStringLiteral("JDK installed, JAVA_HOME unset")};
    case Diagnosis::Kind::D3_LegacyOnly:
        return {QStringLiteral("D3_LegacyOnly"), QStringLiteral("only legacy JDK installed")};
    case Diagnosis::Kind::D4_ModernHomeSet:
        return {QStringLiteral("D4_ModernHomeSet"),
                QStringLiteral("modern JDK installed, JAVA_HOME set")};
    case Diagnosis::Kind::unknown:
        return {QStringLiteral("unknown"), redactedPrefix(diagnosis.reason(), 120)};
    case Diagnosis::Kind::noErrorsFound:
        break;
    }
    // noErrorsFound and any value outside the enum end here with the no_errors_found code.
    return {QStringLiteral("no_errors_found"), QStringLiteral("JDK installed, JAVA_HOME set")};
}

QString remediationMethodName(const Remediation& remediation) {
    // The row's method is read as Latin-1 text.
    return QString::fromLatin1(remediation.row().method);
}

// The remediation ID goes through redactHomePath, like every other path-bearing value in these
// events.
QString telemetryRemediationID(const Remediation& remediation) {
    return redactHomePath(remediation.id());
}

QString telemetryRemediationID(const SetupRemediation& remediation) {
    return redactHomePath(remediation.id());
}

} // namespace tovr
