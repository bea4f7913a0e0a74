#pragma once

#include "model/Remediation.h"
#include "platform/FileAppendWriter.h"
#include "services/RemediationWorkers.h"
#include "ui/JobRun.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tovr {

// Which version manager asked for a ~/.zshrc change, so that it can be asked again.
enum class ZshrcSource { mise, jenv };

// A proposed ~/.zshrc change, or why none could be made.
struct ZshrcPreparation {
    std::optional<FileAppendWriter::DiffPreview> preview;
    std::optional<QString> readError;
};

// Asks the version manager which lines ~/.zshrc lacks and builds the change; writes
// nothing. An unreadable file gives no change, so its contents are never replaced.
ZshrcPreparation prepareZshrc(const RemediationWorkers& workers,
                              const std::shared_ptr<FileSystemOperating>& fs, ZshrcSource source);

// The jobs of one remediation's run: each phase (a Homebrew install, the cask after it, a
// package, a version manager, the ~/.zshrc change it asks for) is a job, one runner call on
// the run's worker, and a phase that did not end with 0 stops the run. How the last phase
// ended is the run's end.
struct StreamingRemediationRun {
    // What a job tells the screen besides its end.
    struct Item {
        struct Line {
            QString text;
        };
        struct ZshrcOffer {
            FileAppendWriter::DiffPreview preview;
            ZshrcSource source;
        };
        std::variant<Line, ZshrcOffer> value;
    };
    using Run = JobRun<Item>;

    static std::vector<Run::Job> jobs(const Remediation& remediation,
                                      std::shared_ptr<FileSystemOperating> fs,
                                      std::shared_ptr<RemediationWorkers> workers);
};

// A line weighs its characters in a delivery's slice; an offer, one.
inline qsizetype sliceLength(const StreamingRemediationRun::Item& item) {
    const auto* line = std::get_if<StreamingRemediationRun::Item::Line>(&item.value);
    return line ? line->text.size() : 1;
}

} // namespace tovr
