/*
 * Shared fixtures for the setup-flow tests. They add gtest printers for steps and audit sections,
 * one-letter placement aliases, and a Script that the test fills and that a scripted prober, spine
 * and verifier all read through one shared pointer. Flow wires a FixtureMac, a fake network, a
 * fake volume reader, recorded telemetry and a screen context into one SetupFlowModel. scripted()
 * must build the product before make() so the model gets the scripted plug-ins, and
 * startAndReachSummary() and reach() spin until the model's worker threads settle.
 */
#pragma once

#include "model/BasicSetupStage.h"
#include "support/FixtureMac.h"
#include "support/QtPrinting.h"
#include "support/RecordedTelemetry.h"
#include "support/ScopedProductConfig.h"
#include "support/SpinUntil.h"
#include "support/TestScreenContext.h"

#include "products/brew/BrewProductConfig.h"
#include "products/claude/ClaudeProductConfig.h"
#include "products/cli/CliProductConfig.h"
#include "telemetry/UsageEventCatalogue.h"
#include "workflow/SetupFlowModel.h"
#include "workflow/SetupWorkflowCopy.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <new>

namespace tovr {

inline void PrintTo(const SetupFlowModel::Step& step, std::ostream* os) {
    // Indexed by the numeric value of Step::Kind, so this list must follow the enum's declaration
    // order.
    static const char* const names[] = {"readinessWarning", "stage",        "loading",
                                        "diagnosisSummary", "interstitial", "verifying",
                                        "keepGoingGate",    "outcome",      "nps"};
    *os << names[int(step.kind)];
    // Only stage steps carry a domain, so only they print it, e.g. "stage(warp)".
    if (step.kind == SetupFlowModel::Step::Kind::stage)
        *os << '(' << step.domainID.toStdString() << ')';
}

inline void PrintTo(const OutcomeAuditSection& section, std::ostream* os) {
    *os << section.title.toStdString() << ": ";
    PrintTo(section.items, os);
}

} // namespace tovr

// The setup flow's tests: scripted products over a fixture Mac.
namespace tovr::test::setupflow {

using Step = SetupFlowModel::Step;
using Warning = SetupFlowModel::ReadinessWarning;
using C = SetupDiagnosisClassification;
using Ended = SetupActionOutcome;

// Short names for the placement column of Script rows.
inline constexpr auto P = DomainPlacement::primary;
inline constexpr auto O = DomainPlacement::offer;
inline constexpr auto X = DomainPlacement::optional;

// A product whose step list, verdicts and verification the test writes; the plug-ins read
// it afresh on every call, from the model's worker threads.
struct Script {
    struct Row {
        StageID domain;
        DomainPlacement placement;
        C classification;
    };
    // Guards rows and verification. It is mutable so that the const plug-in methods can lock it.
    mutable std::mutex lock;
    QList<Row> rows;
    // Passes by default with the outcome "fixed", which is what OutcomeAnswer's hook reports.
    SetupVerificationResult verification{QStringLiteral("ok"), true, 0, QStringLiteral("fixed")};
    std::atomic<int> probes{0};
    std::atomic<bool> proberThrows{false}; // as out of memory
    // Incremented before the lock is taken, so it counts every call, including ones that overlap.
    std::atomic<int> verifications{0};

    // Changes every row for that domain under the lock, so a spine built concurrently sees either
    // the old list or the new one.
    void classify(StageID domain, C classification) {
        std::lock_guard guard(lock);
        for (auto& row : rows)
            if (row.domain == domain)
                row.classification = classification;
    }
};

class ScriptedProber final : public SetupProber {
public:
    explicit ScriptedProber(std::shared_ptr<Script> s) : s_(std::move(s)) {}
    // Counts the call, then throws bad_alloc when proberThrows is set. Otherwise it returns an
    // empty probe bundle.
    SetupProbeBundle probe(const ShellRunner&,
                           const std::shared_ptr<FileSystemOperating>&) const override {
        ++s_->probes;
        if (s_->proberThrows)
            throw std::bad_alloc();
        return {};
    }
    std::shared_ptr<Script> s_;
};

class ScriptedSpine final : public SpineProvider {
public:
    explicit ScriptedSpine(std::shared_ptr<Script> s) : s_(std::move(s)) {}
    // Builds one BasicSetupStage per row, in row order, with a diagnosis carrying the row's
    // classification and the row's placement. It copies under the lock, so a concurrent classify()
    // cannot tear the list.
    std::optional<QList<WorkflowStep>> spine(const std::optional<QString>&, const SystemProfile&,
                                             const SetupProbeBundle&) const override {
        std::lock_guard guard(s_->lock);
        QList<WorkflowStep> steps;
        for (const auto& row : s_->rows)
            steps.append(
                {std::make_shared<BasicSetupStage>(
                     row.domain, SetupDiagnosis{toRaw(row.domain), {}, row.classification}),
                 row.placement});
        return steps;
    }
    // No remediations are offered for any domain.
    QList<SetupRemediation> remediations(const QString&, const SystemProfile&,
                                         const SetupProbeBundle&) const override {
        return {};
    }
    std::shared_ptr<Script> s_;
};

class ScriptedVerifier final : public SetupVerifier {
public:
    explicit ScriptedVerifier(std::shared_ptr<Script> s) : s_(std::move(s)) {}
    // Returns a copy of the current result, so a later change by the test does not alter a result
    // already handed out.
    SetupVerificationResult verify(const std::optional<SystemProfile>&, const ShellRunner&,
                                   const std::shared_ptr<FileSystemOperating>&) const override {
        ++s_->verifications;
        std::lock_guard guard(s_->lock);
        return s_->verification;
    }
    std::shared_ptr<Script> s_;
};

class FakeVolumes final : public VolumeCapacityReading {
public:
    // Records every path it is asked about and answers with bytes. Setting bytes to nullopt makes
    // the capacity unknown.
    std::optional<qint64> availableVolumeCapacity(const QString& path) const override {
        std::lock_guard guard(lock);
        paths << path;
        return bytes;
    }
    mutable std::mutex lock;
    mutable QStringList paths;
    std::optional<qint64> bytes = 500'000'000'000;
};

// Every download server answers at the given rate, or not at all.
class FakeNetwork final : public HTTPFetching {
public:
    std::pair<QByteArray, HTTPResponse> data(const HTTPRequest&,
                                             std::shared_ptr<HTTPCancellation>) override {
        throw URLError(URLError::Code::cannotFindHost);
    }
    std::pair<QString, HTTPResponse> download(const HTTPRequest&, DownloadProgress,
                                              std::shared_ptr<HTTPCancellation>) override {
        throw URLError(URLError::Code::cannotFindHost);
    }
    ByteSample sampleBytes(const HTTPRequest&, qint64 limit, double) override {
        ++samples;
        if (!bytesPerSecond)
            throw URLError(URLError::Code::cannotFindHost);
        return {limit, double(limit) / *bytesPerSecond};
    }
    std::atomic<int> samples{0};
    std::optional<double> bytesPerSecond = 50'000'000;
};

// One workflow screen's model over a fixture Mac, with recorded telemetry.
struct Flow {
    // The fixture's profile is stored in the context before any model exists, so a model started
    // later reads it.
    explicit Flow(FixtureMac::Kind kind = FixtureMac::Kind::developerAppleSilicon,
                  bool fixtureMode = true)
        : mac(kind), ctx(services(fixtureMode), mac.environment()) {
        ctx.profile->set(mac.profiler().profile());
    }

    // Copies the fixture's services and swaps in the fake network, which is declared before ctx
    // and so already exists when ctx is built.
    AppServices services(bool fixtureMode) {
        AppServices s = mac.services();
        s.http = network;
        s.isFixtureMode = fixtureMode;
        return s;
    }

    // The scripted product: a product's copy and prefix (the command-line product's unless
    // given) with the test's rows.
    ProductConfig scripted(QList<Script::Row> rows, ProductConfig c = cliProduct()) {
        script->rows = std::move(rows);
        c.prober = std::make_shared<ScriptedProber>(script);
        c.spineProvider = std::make_shared<ScriptedSpine>(script);
        c.verifier = std::make_shared<ScriptedVerifier>(script);
        return c;
    }

    // Replaces, and so destroys, any earlier model. The returned reference lives only until the
    // next make().
    SetupFlowModel& make(ProductConfig config) {
        model = std::make_unique<SetupFlowModel>(std::move(config), ctx.context, volumes);
        return *model;
    }

    bool startAndReachSummary() {
        model->start();
        return spinUntil([&] { return model->step() == Step::diagnosisSummary(); });
    }

    // A pending install with no button, the title "Install <domain>", one uv remediation and the
    // flag set. fromRaw is dereferenced, so the domain must be a known stage id.
    SetupFlowModel::PendingInstall install(const QString& domain) {
        return {{},
                "Install " + domain,
                {SetupRemediation::installUv()},
                true,
                *fromRaw<StageID>(domain)};
    }

    bool reach(const Step& step) {
        // Also waits for any refresh to end, so a caller does not read the model in the middle of
        // an update.
        return spinUntil([&] { return model->step() == step && !model->isRefreshing(); });
    }

    // The declaration order is also the construction order. mac and network come before ctx
    // because the constructor builds ctx from them.
    ScopedProductConfig product{cliProduct()};
    RecordedTelemetry telemetry;
    FixtureMac mac;
    std::shared_ptr<FakeNetwork> network = std::make_shared<FakeNetwork>();
    std::shared_ptr<FakeVolumes> volumes = std::make_shared<FakeVolumes>();
    std::shared_ptr<Script> script = std::make_shared<Script>();
    TestScreenContext ctx;
    std::unique_ptr<SetupFlowModel> model;
};

inline QString npsKey() {
    // Built from the command-line product's prefix, so it only matches models made with that
    // product.
    return cliProduct().userDefaultsPrefix + ".nps_submitted";
}

} // namespace tovr::test::setupflow
