/*
 * Fits a window to the available area of its screen. The filter calls apply on show, on a change
 * of screen, and on a move after which the frame has grown or shrunk since the last fit. apply
 * takes the frame off the screen's room, lets fit choose the minimum and the size, then shifts the
 * window back inside.
 */
#include "ui/views/ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace tovr {

ScreenFit::ScreenFit(QWidget* window, QSize minimum)
    : QObject(window), window_(window), minimum_(minimum) {
    window->setMinimumSize(minimum);
    window->installEventFilter(this);
}

ScreenFit::Sizes ScreenFit::fit(QSize room, QSize minimum, QSize size) {
    // Room 1200x650, minimum 720x700 and size 800x900 give a minimum of 720x650 and a size of
    // 800x650.
    const QSize least = minimum.boundedTo(room);
    return {least, size.expandedTo(least).boundedTo(room)};
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || !window_->isWindow())
        return false;
    if (event->type() == QEvent::Show) {
        apply();
        if (!following_ && window_->windowHandle()) {
            following_ = true;
            connect(window_->windowHandle(), &QWindow::screenChanged, this, &ScreenFit::apply);
        }
    } else if (event->type() == QEvent::Move &&
               window_->frameGeometry().size() - window_->size() != frame_) {
        // The window manager has framed the window since: its title bar takes room too.
        apply();
    }
    return false;
}

void ScreenFit::apply() {
    const QScreen* screen = window_->screen();
    if (!screen)
        return;
    frame_ = window_->frameGeometry().size() - window_->size();
    const QRect available = screen->availableGeometry();
    const Sizes sizes = fit(available.size() - frame_, minimum_, window_->size());
    window_->setMinimumSize(sizes.minimum);
    if (sizes.size != window_->size())
        window_->resize(sizes.size);
    // A window that stands partly off the screen comes back onto it.
    const QRect frame = window_->frameGeometry();
    // On each axis an overshooting far edge gives a negative shift and an overshooting near edge a
    // positive one.
    if (!available.contains(frame))
        window_->move(window_->pos() + QPoint(std::min(0, available.right() - frame.right()) +
                                                  std::max(0, available.left() - frame.left()),
                                              std::min(0, available.bottom() - frame.bottom()) +
                                                  std::max(0, available.top() - frame.top())));
}

} // namespace tovr
