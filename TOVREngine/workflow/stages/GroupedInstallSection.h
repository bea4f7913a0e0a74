#pragma once

#include "model/SpineRenderPolicy.h"
#include "workflow/StageScope.h"

namespace tovr {

// One button that runs every fix the stage offers as one install, stopping at the first
// failure.
class GroupedInstallSection {
public:
    using Entry = SpineRenderPolicy::SpecialStageKind::GroupedInstall;

    GroupedInstallSection(StageScope scope, Entry entry)
        : scope_(std::move(scope)), entry_(std::move(entry)) {}

    const Entry& entry() const { return entry_; }
    // False when the model refused it.
    bool install(const QList<SetupRemediation>& fixes) const {
        return scope_.requestInstall(SetupPendingInstall::SectionButton{entry_.installID},
                                     entry_.title, fixes, false);
    }

private:
    StageScope scope_;
    Entry entry_;
};

} // namespace tovr
