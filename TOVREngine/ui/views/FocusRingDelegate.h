#pragma once

#include <QStyledItemDelegate>

namespace tovr {

// Draws an item view's rows as the style does, with the one focus ring around the current row
// in place of the style's faint outline.
class FocusRingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace tovr
