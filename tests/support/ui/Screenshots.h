#pragma once

#include <QPalette>
#include <QString>

#include <functional>

class QWidget;

namespace tovr::test {

// Every screen a test looks at passes the accessibility check (in both palettes), the
// keyboard check and the check of accessibility actions. With TOVR_SCREENSHOT_DIR set, it is
// also saved as <name>.png and, in the dark palette, <name>-dark.png. The widget is laid out
// and painted first; a window no larger than its screen has room for.
void saveScreenshot(QWidget* widget, const QString& name);
// The same at the smallest window (720×700, or less where the screen has less room) and a
// large one (1200×900, or the screen's room), named <name>-<width>x<height>; the window is
// left at the size it had.
void saveScreenshotsAtTwoSizes(QWidget* window, const QString& name);

// A standard dark palette (dark window and base, light text) for looking at the screens
// as they are in dark mode.
QPalette darkPalette();
// Runs `look` with the dark palette applied to the application and the screens laid out
// again, then puts the palette back.
void withDarkPalette(const std::function<void()>& look);

} // namespace tovr::test
