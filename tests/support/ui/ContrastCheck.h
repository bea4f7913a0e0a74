#pragma once

#include <QStringList>

class QImage;
class QWidget;

namespace tovr::test {

// Adds a finding when the text `widget` paints in `image` (of `root`, as painted now) is under
// 4.5:1 (3:1 for large titles) against the colour behind it, or, disabled, it looks enabled.
void checkContrast(QWidget* widget, QWidget* root, const QImage& image, QStringList& findings);

} // namespace tovr::test
