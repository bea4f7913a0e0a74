#pragma once

#include "model/SetupProber.h"
#include "model/StageID.h"

namespace tovr {

// Where Homebrew's `brew` is installed and whether the login shell finds and runs it, with
// the facts the product's other stages read, each stage's by its probe.
class BrewProber final : public SetupProber {
public:
    // The stages of the product it probes for; none: the Homebrew product's.
    explicit BrewProber(QList<StageID> stages = {});
    SetupProbeBundle probe(const ShellRunner& shell,
                           const std::shared_ptr<FileSystemOperating>& fs) const override;
    QStringList loginShellQuestions(const ShellRunner& shell,
                                    const std::shared_ptr<FileSystemOperating>& fs) const override;

    // The `brew` executables the login shell finds, in PATH order.
    static QStringList brewPathEntries(const ShellRunner& shell);
    // Trimmed output of `brew --version` (absent when empty) and its exit code (-1 when the
    // shell cannot start).
    static std::pair<std::optional<QString>, qint32> brewVersion(const ShellRunner& shell);
    // What the two above ask the login shell.
    static QStringList brewQuestions();
    // The standard places that hold a `brew`, Apple silicon's first.
    static QStringList brewBinaryCandidates(FileSystemOperating& fs);

private:
    QList<StageID> stages_;
};

} // namespace tovr
