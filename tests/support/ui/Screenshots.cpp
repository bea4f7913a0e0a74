/*
 * Runs the UI checks on a screen and, when TOVR_SCREENSHOT_DIR is set, saves images of it in the
 * application's palette and in the dark one. The two public entry points settle the layout and run
 * the accessibility and keyboard checks. They then save images through saveImages, which grabs
 * once as is and once inside withDarkPalette, and run checkAccessibleActions last. withDarkPalette
 * swaps the application palette around a callback and restores it, settling the layout after each
 * swap.
 */
#include "support/ui/Screenshots.h"

#include "support/ui/AccessibilityCheck.h"
#include "support/ui/ActionCheck.h"
#include "support/ui/KeyboardCheck.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace tovr::test {

namespace {

// A resize or a palette change settles over a few layout passes (wrapped labels ask for
// their height).
void settleLayout() {
    // Each pass delivers pending LayoutRequest events and then the rest of the queue, so a
    // relayout posted during one pass is handled by the next.
    for (int i = 0; i < 4; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

void saveImages(QWidget* widget, const QString& name) {
    // An unset or empty variable saves no images, but the callers' checks still run.
    const QString dir = qEnvironmentVariable("TOVR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // mkpath creates any missing parents; its result and the result of each save are not checked.
    QDir().mkpath(dir);
    settleLayout();
    widget->grab().save(QDir(dir).filePath(name + ".png"));
    // Both grabs are of the same widget, and withDarkPalette puts the light palette back, so the
    // caller's later grabs see the original colours.
    withDarkPalette([&] { widget->grab().save(QDir(dir).filePath(name + "-dark.png")); });
}

} // namespace

void saveScreenshot(QWidget* widget, const QString& name) {
    if (!widget)
        return;
    // A page looked at on its own, or behind a sheet, is as large as a window on this screen
    // can be, no larger.
    QWidget* window = qobject_cast<QDialog*>(widget) && widget->parentWidget()
                          ? widget->parentWidget()->window()
                          : widget->window();
    // A dialog shown alone keeps its size; any other window only shrinks to the screen's room,
    // e.g. 1200×900 with 1024×768 available becomes 1024×768.
    if (!qobject_cast<QDialog*>(window))
        window->resize(window->size().boundedTo(window->screen()->availableGeometry().size()));
    settleLayout();
    checkAccessibility(widget, name);
    checkKeyboard(widget, name);
    saveImages(widget, name);
    // For a sheet, the window behind it is saved too, in both palettes, with "-behind" added to
    // the name.
    if (qobject_cast<QDialog*>(widget) && widget->parentWidget())
        saveImages(widget->parentWidget()->window(), name + "-behind");
    // Last: it presses the screen's choices (and puts them back where it can).
    checkAccessibleActions(widget, name);
}

void saveScreenshotsAtTwoSizes(QWidget* window, const QString& name) {
    if (!window)
        return;
    settleLayout();
    // The checks run once, at the window's current size, before any of the resizes below.
    checkAccessibility(window, name);
    checkKeyboard(window, name);
    if (!qEnvironmentVariableIsEmpty("TOVR_SCREENSHOT_DIR")) {
        // Never larger than the screen has room for, as the window itself is.
        const QSize before = window->size();
        const QSize room = window->screen()->availableGeometry().size();
        // Example: a minimum of 600×500 expands to 720×700; with 1024×640 available, the sizes
        // become 720×640 and 1024×640, and the files are named after those sizes.
        for (const QSize size : {window->minimumSize().expandedTo(QSize(720, 700)).boundedTo(room),
                                 QSize(1200, 900).boundedTo(room)}) {
            window->resize(size);
            saveImages(window,
                       name + QStringLiteral("-%1x%2").arg(size.width()).arg(size.height()));
        }
        // Restoring the size leaves the rest of the test seeing the window as it was.
        window->resize(before);
    }
    checkAccessibleActions(window, name);
}

QPalette darkPalette() {
    const QColor window(0x32, 0x32, 0x32);
    const QColor text(0xF2, 0xF2, 0xF2);
    const QColor button(0x4A, 0x4A, 0x4A);
    // The arguments are window text, button, light, dark, mid, text, bright text, base and window,
    // so base is darker than window and both text roles are light.
    QPalette palette(text, button, button.lighter(130), button.darker(160), button.darker(120),
                     text, Qt::white, QColor(0x1E, 0x1E, 0x1E), window);
    palette.setColor(QPalette::AlternateBase, QColor(0x2A, 0x2A, 0x2A));
    palette.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x41, 0x9C, 0xFF));
    palette.setColor(QPalette::LinkVisited, QColor(0xB0, 0x8C, 0xFF));
    palette.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    const QColor disabledText(0x7A, 0x7A, 0x7A);
    // Only the disabled group is changed; the active and inactive groups keep the colours set
    // above.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Button, window);
    return palette;
}

void withDarkPalette(const std::function<void()>& look) {
    const QPalette light = QApplication::palette();
    QApplication::setPalette(darkPalette());
    settleLayout();
    look();
    // Restores the saved palette and settles again, so the next grab or check sees the light
    // layout.
    QApplication::setPalette(light);
    settleLayout();
}

} // namespace tovr::test
