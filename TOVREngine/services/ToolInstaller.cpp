/*
 * Builds the shell lines that install uv, rustup and mise-managed languages, and runs each through
 * runStreamedLoginShell on the shared process runner. Every output line reaches the sink as an
 * output event, and every install ends with exactly one completed event. Each install method
 * fetches the task's latch first and hands it to every command it starts, so a cancel stops the
 * command that is running. The uv and rustup paths check the latch before going on to PATH
 * configuration. ShellConfigurator is built per call from the shared fs, locations and clock.
 */
#include "services/ToolInstaller.h"

#include "model/catalogues/LanguageRow.h"
#include "platform/ShellQuote.h"
#include "services/ShellConfigurator.h"
#include "services/StreamedLoginShell.h"

namespace tovr {

namespace {

// The lambda captures the sink by reference, so it must not outlive it; each install method keeps
// it as a local used only during the call.
auto outputTo(const ToolInstaller::Sink& sink) {
    return [&sink](const QString& line) { sink(StreamEvent::output(line)); };
}

} // namespace

ToolInstaller::Scripts ToolInstaller::Scripts::official() {
    return {QUrl(QStringLiteral("https://astral.sh/uv/install.sh")),
            QUrl(QStringLiteral("https://sh.rustup.rs"))};
}

ToolInstaller::MiseLanguage ToolInstaller::MiseLanguage::of(const LanguageRow& row) {
    // An empty firstCommand string in the row leaves the optional empty, so no "&&" prefix is
    // built.
    MiseLanguage language{QString::fromLatin1(row.toolSpec), std::nullopt};
    if (*row.firstCommand)
        language.firstCommand = QString::fromLatin1(row.firstCommand);
    return language;
}

QString ToolInstaller::uvScriptCommand(const QUrl& script) {
    // "sh -s --" runs the script from stdin and passes it the options after "--".
    // "--no-modify-path" is used because ShellConfigurator writes the PATH line itself once the
    // script has succeeded.
    return QStringLiteral("set -o pipefail; curl -LsSf ") +
           shellQuote(script.toString(QUrl::FullyEncoded)) +
           QStringLiteral(" | sh -s -- --no-modify-path");
}

QString ToolInstaller::rustupScriptCommand(const QUrl& script) {
    // Here curl may only use https with TLS 1.2 or later, and "-y" answers rustup's prompts so it
    // runs without a terminal.
    return QStringLiteral("set -o pipefail; curl --proto '=https' --tlsv1.2 -sSf ") +
           shellQuote(script.toString(QUrl::FullyEncoded)) +
           QStringLiteral(" | sh -s -- -y --no-modify-path");
}

QString ToolInstaller::miseCommand(const MiseLanguage& language) {
    const QString use = QStringLiteral("mise use -g ") + language.toolSpec;
    // With toolSpec "x" and firstCommand "a", this gives "a && mise use -g x", so mise runs only
    // when "a" exits 0.
    return language.firstCommand ? *language.firstCommand + QStringLiteral(" && ") + use : use;
}

void ToolInstaller::installUv(const Sink& sink, WorkerTask& task) const {
    // The reference below points into the object that `held` owns, so `held` must stay alive for
    // the whole method.
    const auto held = task.latch(); // lives while the task may still cancel it
    CancellableProcess& latch = *held;
    const auto emit = outputTo(sink);
    emit(QStringLiteral("Installing uv (Astral's installer)\u2026"));
    const qint32 script =
        runStreamedLoginShell(*process, uvScriptCommand(scripts.uv), emit, &latch, translated);
    // A cancelled run reports the script's own code, which may be 0.
    if (script != 0 || latch.isCanceled()) {
        sink(StreamEvent::completed(script));
        return;
    }
    // Its sentences go out as plain output lines, and nothing it reports changes the completed
    // code.
    for (const QString& sentence : ShellConfigurator{fs, locations, clock}.configureUvPath())
        emit(sentence);
    emit(QStringLiteral("Installing the latest Python with uv\u2026"));
    // The completed code here is the Python install's, so the whole install's success rests on
    // that last step.
    sink(StreamEvent::completed(runStreamedLoginShell(
        *process, QStringLiteral("uv python install --default"), emit, &latch, translated)));
}

void ToolInstaller::installRustup(const Sink& sink, WorkerTask& task) const {
    const auto held = task.latch(); // lives while the task may still cancel it
    CancellableProcess& latch = *held;
    const auto emit = outputTo(sink);
    emit(QStringLiteral("Installing rustup and the stable Rust toolchain\u2026"));
    const qint32 script = runStreamedLoginShell(*process, rustupScriptCommand(scripts.rustup), emit,
                                                &latch, translated);
    // PATH lines are added only after a clean, uncancelled script run; either way completed
    // carries the script's code.
    if (script == 0 && !latch.isCanceled())
        for (const QString& sentence : ShellConfigurator{fs, locations, clock}.configureCargoPath())
            emit(sentence);
    sink(StreamEvent::completed(script));
}

void ToolInstaller::installWithMise(const MiseLanguage& language, const Sink& sink,
                                    WorkerTask& task) const {
    const auto emit = outputTo(sink);
    emit(QStringLiteral("Running mise use -g ") + language.toolSpec + QStringLiteral("\u2026"));
    // The latch pointer comes from a temporary that lives until this full expression ends, which
    // covers the whole blocking run.
    sink(StreamEvent::completed(runStreamedLoginShell(*process, miseCommand(language), emit,
                                                      task.latch().get(), translated)));
}

} // namespace tovr
