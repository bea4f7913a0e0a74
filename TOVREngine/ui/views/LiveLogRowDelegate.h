#pragma once

#include <QStyledItemDelegate>

class QFont;
class QFontMetrics;

namespace tovr {

// Between the log's rows, as a stack of lines 2 points apart, and beside their text.
inline constexpr int kLogRowSpacing = 2;
inline constexpr int kLogTextMargin = 3;

// Printable ASCII that stays on one line `width` wide, told without laying it out.
bool fitsWithoutShaping(const QFont& font, const QFontMetrics& metrics, const QString& text,
                        int width);

// A row of the live log: its line wrapped at the row's width, only the lines in sight laid
// out and drawn, with the one focus ring.
class LiveLogRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace tovr
