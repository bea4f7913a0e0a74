/*
 * Implements a flow layout that packs its items left to right and wraps them onto new lines. The
 * items sit in order in items_, and arrange() walks them either to measure the height a width
 * needs (heightForWidth) or to place each item too (setGeometry). A line breaks before any item
 * that would push it past the area's width. Each line is as tall as its tallest item, with shorter
 * items centred on it. sizeHint assumes a single line, and minimumSize assumes one item per line.
 */
#include "ui/views/WrappingRowLayout.h"

#include <QWidget>

#include <algorithm>

namespace tovr {

WrappingRowLayout::WrappingRowLayout(QWidget* parent, int spacing) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

WrappingRowLayout::~WrappingRowLayout() {
    // The layout owns its items: addItem and insertWidget hand them over, and takeAt gives one
    // back.
    qDeleteAll(items_);
}

void WrappingRowLayout::insertWidget(int index, QWidget* widget) {
    addChildWidget(widget);
    // Clamped, so with three items an index of -1 inserts first and 99 inserts last; invalidate
    // makes the parent ask for sizes again.
    items_.insert(std::clamp(index, 0, count()), new QWidgetItem(widget));
    invalidate();
}

void WrappingRowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* WrappingRowLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    return items_.takeAt(index);
}

int WrappingRowLayout::heightForWidth(int width) const {
    // Measures only: a zero-height rect with apply false moves no item.
    return arrange(QRect(0, 0, width, 0), false);
}

// Everything on one line.
QSize WrappingRowLayout::sizeHint() const {
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty()) {
            const QSize hint = item->sizeHint();
            // Spacing goes only between items: the first visible item adds none, because the width
            // is still 0.
            size.rwidth() += (size.width() > 0 ? spacing() : 0) + hint.width();
            size.rheight() = std::max(size.height(), hint.height());
        }
    const QMargins m = contentsMargins();
    return size.grownBy(m);
}

// One item per line: as narrow as the widest item.
QSize WrappingRowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    return size.grownBy(contentsMargins());
}

void WrappingRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrappingRowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    QList<QLayoutItem*> line;
    int lineWidth = 0;
    int y = area.y();
    int lines = 0;
    const auto finishLine = [&] {
        if (line.isEmpty())
            return;
        int height = 0;
        for (const QLayoutItem* item : line)
            height = std::max(height, item->sizeHint().height());
        // Spacing goes between lines, not above the first.
        if (lines++ > 0)
            y += spacing();
        int x = area.x();
        for (QLayoutItem* item : line) {
            // An item wider than the area is narrowed to it, so a 300-wide button in a 200-wide
            // area is set 200 wide.
            const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), height));
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (height - hint.height()) / 2), hint));
            x += hint.width() + spacing();
        }
        y += height;
        line.clear();
        lineWidth = 0;
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const int width = item->sizeHint().width();
        // A line always takes its first item, even one wider than the area. With width 200 and
        // spacing 12, items of 100 and 80 fit (192), and a third of 10 would make 214, so it
        // starts a new line.
        if (!line.isEmpty() && lineWidth + spacing() + width > area.width())
            finishLine();
        lineWidth += (line.isEmpty() ? 0 : spacing()) + width;
        line.append(item);
    }
    finishLine();
    // y started at the area's top, so this is the lines' total height plus the vertical margins.
    return y - area.y() + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace tovr
