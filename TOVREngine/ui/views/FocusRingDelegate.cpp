/*
 * Paints each item as the styled delegate would with its focus flag cleared, then, only for the
 * focused item, draws the common focus ring around its rectangle.
 */
#include "ui/views/FocusRingDelegate.h"

#include "ui/views/PaletteStyle.h"

namespace tovr {

void FocusRingDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem item(option);
    item.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, item, index);
    if (option.state & QStyle::State_HasFocus)
        drawFocusRing(painter, option.rect, option.palette);
}

} // namespace tovr
