#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace tovr {

// Keeps a window within the screen it is on: its minimum size is the one asked for where the
// screen has room for it and the screen's room where it has not, and it is never larger than
// that room. It follows the window to another screen. A screen at a large scale, or a Mac
// with larger text, has less room than the window would ask for.
class ScreenFit : public QObject {
    Q_OBJECT

public:
    // Installs itself on `window`, which owns it.
    ScreenFit(QWidget* window, QSize minimum);

    struct Sizes {
        QSize minimum;
        QSize size;
        bool operator==(const Sizes&) const = default;
    };
    // For a window of `size` on a screen with `room` for it (its frame taken off).
    static Sizes fit(QSize room, QSize minimum, QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QWidget* window_;
    QSize minimum_;
    QSize frame_;            // what the window's frame took when it was last fitted
    bool following_ = false; // listening for the window's screen changes
};

} // namespace tovr
