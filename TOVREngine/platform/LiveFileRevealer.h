#pragma once

#include "platform/FileRevealing.h"
#include "platform/URLOpening.h"

#include <memory>
#include <utility>

namespace tovr {

// On a Mac the Finder shows the items selected (`finder -R <paths>`, started on its own and
// never waited for); elsewhere, or when that cannot start, `folderOpener` opens the folder
// that holds them all in the file manager.
class LiveFileRevealer final : public FileRevealing {
public:
    explicit LiveFileRevealer(std::shared_ptr<URLOpening> folderOpener,
                              QString finder = macFinder())
        : folderOpener_(std::move(folderOpener)), finder_(std::move(finder)) {}
    void reveal(const QStringList& paths) override;

    // /usr/bin/open on macOS; none elsewhere.
    static QString macFinder();

private:
    std::shared_ptr<URLOpening> folderOpener_;
    QString finder_;
};

} // namespace tovr
