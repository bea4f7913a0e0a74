/*
 * Gives each child whose caller passed no environment the login shell's exported environment, then
 * hands the run unchanged to the inner runner. Every forwarding method sends its environment
 * through environmentFor, so all five kinds of run choose it the same way, and baseEnvironment
 * reuses that choice.
 */
#include "platform/LoginEnvironmentRunner.h"

namespace tovr {

std::optional<ProcessEnvironment>
LoginEnvironmentRunner::environmentFor(const std::optional<ProcessEnvironment>& given) const {
    // A given environment is kept as it is, even an empty one; only an absent one is replaced.
    if (given)
        return given;
    ProcessEnvironment login = locations_.get().environment;
    // An empty login environment becomes nullopt rather than an empty set, so the inner runner
    // uses the application's own environment instead of starting a child with no variables.
    return login.isEmpty() ? std::nullopt : std::optional(std::move(login));
}

ProcessResult LoginEnvironmentRunner::run(const QString& executable, const QStringList& arguments,
                                          const std::optional<ProcessEnvironment>& environment) {
    return inner_->run(executable, arguments, environmentFor(environment));
}

ProcessResult
LoginEnvironmentRunner::runCancellable(const QString& executable, const QStringList& arguments,
                                       const std::optional<ProcessEnvironment>& environment,
                                       std::shared_ptr<LiveProcessCancellation> cancellation) {
    // Only the environment changes; the cancellation handle is moved on untouched, so cancelling
    // still reaches the inner runner's child.
    return inner_->runCancellable(executable, arguments, environmentFor(environment),
                                  std::move(cancellation));
}

RawProcessResult
LoginEnvironmentRunner::runRaw(const QString& executable, const QStringList& arguments,
                               const std::optional<ProcessEnvironment>& environment,
                               std::shared_ptr<LiveProcessCancellation> cancellation) {
    return inner_->runRaw(executable, arguments, environmentFor(environment),
                          std::move(cancellation));
}

EventStream<ProcessStreamEvent>
LoginEnvironmentRunner::stream(const QString& executable, const QStringList& arguments,
                               const std::optional<ProcessEnvironment>& environment,
                               std::shared_ptr<LiveProcessCancellation> cancellation) {
    return inner_->stream(executable, arguments, environmentFor(environment),
                          std::move(cancellation));
}

EventStream<ProcessStreamEvent>
LoginEnvironmentRunner::streamWithInput(const QString& executable, const QStringList& arguments,
                                        const std::optional<ProcessEnvironment>& environment,
                                        std::shared_ptr<LiveProcessCancellation> cancellation,
                                        const QByteArray& input) {
    return inner_->streamWithInput(executable, arguments, environmentFor(environment),
                                   std::move(cancellation), input);
}

ProcessEnvironment LoginEnvironmentRunner::baseEnvironment() const {
    // Passing nullopt asks for the login environment alone, with no caller's choice in the way.
    const auto login = environmentFor(std::nullopt);
    // Where the shell gave nothing, the inner runner's base stands in, matching what a child would
    // actually receive.
    return login ? *login : inner_->baseEnvironment();
}

} // namespace tovr
