/*
 * Runs a window's start-up and its consent state. The constructor reads the stored consent flag
 * and, until consent is given, listens for a failure to save it. startupTask reads the login
 * shell's locations, then sweeps run leftovers with them, and profiles the Mac in the background
 * before sending "app_launched". Each of the three background tasks is held until it ends and is
 * canceled with the model.
 */
#include "shell/RootModel.h"

#include "model/ProductConfig.h"
#include "platform/GuiThreadDelivery.h"
#include "platform/ShellRunner.h"
#include "platform/SystemProfiler.h"
#include "services/RunLeftovers.h"
#include "telemetry/UsageEventCatalogue.h"
#include "ui/BackgroundCall.h"

namespace tovr {

QString consentKey() {
    // For example, a prefix of "app" gives "app.consented".
    return ProductConfig::current().userDefaultsPrefix + QStringLiteral(".consented");
}

RootModel::RootModel(ScreenContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {
    // Without user defaults consent starts false and no failure listener is installed.
    hasConsented_ =
        context_.userDefaults && context_.userDefaults->boolean(consentKey()).value_or(false);
    if (hasConsented_ || !context_.userDefaults)
        return;
    // Heard before the consent screen stores the flag, so a write that fails at once is heard.
    context_.userDefaults->onWriteFailure([key = consentKey(), model = QPointer<RootModel>(this)](
                                              const QStringList& keys, const QString& why) {
        // Only failures that include the consent key count; the note is delivered on the GUI
        // thread, holding the model only as a QPointer.
        if (keys.contains(key))
            deliverToGuiThread(model, {}, [model, why] { model->noteConsentNotSaved(why); });
    });
}

RootModel::~RootModel() {
    // Each of the three tasks still running is canceled.
    for (const auto& task : {profiling_, reading_, sweeping_})
        if (task)
            task->cancel();
}

void RootModel::acceptConsent() {
    if (hasConsented_)
        return;
    hasConsented_ = true;
    Q_EMIT changed();
}

void RootModel::noteConsentNotSaved(const QString& why) {
    // Only the first failure's reason is kept.
    if (!consentNotice_.isEmpty())
        return;
    consentNotice_ = QStringLiteral("Your choice couldn't be saved because ") + why +
                     QStringLiteral(", so this app will ask for it again the next time it opens.");
    Q_EMIT changed();
}

void RootModel::startupTask() {
    if (std::exchange(startupStarted_, true))
        return;
    // The read must start first: the sweep's worker gets its locations from the same source.
    readLocations();
    removeRunLeftovers();
    // With a window profile or fixtures the event goes out at once with the current profile;
    // otherwise it waits for the fresh one.
    if (!context_.currentProfile() && !context_.services.isFixtureMode) {
        const SystemProfiler profiler = context_.services.profiler(context_.environment);
        profiling_ = runInBackground(
            this, [profiler](WorkerTask&) { return profiler.profile(); },
            [this](SystemProfile profile) {
                profiling_.reset();
                // The window may have no profile holder; the event is sent either way.
                if (context_.profile)
                    context_.profile->set(profile);
                sendUsageEvent(appLaunchedEvent(profile));
            });
        return;
    }
    sendUsageEvent(appLaunchedEvent(context_.currentProfile()));
}

void RootModel::removeRunLeftovers() {
    if (context_.services.isFixtureMode || !context_.services.fs)
        return;
    // Where the files we write are is what the login shell says: after its read.
    sweeping_ = runInBackground(
        this,
        [fs = context_.services.fs, source = context_.services.toolLocations](WorkerTask&) {
            // get() here waits for the read that readLocations started.
            RunLeftovers::remove(*fs, source.get());
        },
        [this] { sweeping_.reset(); });
}

void RootModel::readLocations() {
    if (!context_.locations)
        return;
    const ToolLocationsSource source = context_.services.toolLocations;
    // The read runs on a worker of its own from now on; this one only waits for its end.
    source.start();
    reading_ = runInBackground(
        this, [source](WorkerTask&) { return source.get(); },
        [this](ToolLocations locations) {
            reading_.reset();
            // The window's locations holder is checked again before the result is published.
            if (context_.locations)
                context_.locations->set(std::move(locations));
        });
}

} // namespace tovr
