#pragma once

#include "platform/URLOpening.h"

#include <QWidget>

#include <memory>

namespace tovr {

class ZprofileDiffSheetModel;

// The fix sheet's review face: the JAVA_HOME block as a short diff, written only on Apply.
QWidget* makeZprofileReviewFace(ZprofileDiffSheetModel* model, std::shared_ptr<URLOpening> opener,
                                QWidget* parent);

} // namespace tovr
