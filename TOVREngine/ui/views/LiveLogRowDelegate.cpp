#include "ui/views/LiveLogRowDelegate.h"

#include "ui/views/PaletteStyle.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovr {

namespace {

// The one advance every printable ASCII character has in `font`, or 0 where they differ. The
// glyphs are asked rather than the font's fixed-pitch flag, which not every monospaced font
// sets. Kept for the last font asked: the log asks in one font, on the GUI thread only. The
// font is never destroyed, so that nothing of it outlives the application's font cache.
int asciiAdvance(const QFont& font, const QFontMetrics& metrics) {
    static QFont* const asked = new QFont(font);
    static int advance = -1;
    if (advance >= 0 && font == *asked)
        return advance;
    *asked = font;
    advance = metrics.horizontalAdvance(QLatin1Char(' '));
    for (char c = 0x21; c < 0x7F; ++c)
        if (metrics.horizontalAdvance(QLatin1Char(c)) != advance) {
            advance = 0;
            break;
        }
    return advance;
}

// Past this a row breaks anywhere: looking for word breaks costs a line of thousands of
// characters without a space tens of milliseconds.
constexpr qsizetype kWordWrapCharacters = 1000;

// Lays `layout` out in lines `width` wide, stopping past `until`; returns its height.
qreal layOut(QTextLayout& layout, int width, qreal until = std::numeric_limits<qreal>::max()) {
    QTextOption option;
    option.setWrapMode(layout.text().size() > kWordWrapCharacters
                           ? QTextOption::WrapAnywhere
                           : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && height <= until;
         line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition({0, height});
        height += line.height();
    }
    layout.endLayout();
    return height;
}

QString rowText(const QModelIndex& index) {
    QString text = index.data(Qt::DisplayRole).toString();
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

} // namespace

bool fitsWithoutShaping(const QFont& font, const QFontMetrics& metrics, const QString& text,
                        int width) {
    // No glyph is narrower than a pixel: a longer text wraps, and a line of 200 kB is not read
    // through to tell.
    if (text.size() > width)
        return false;
    if (!std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; }))
        return false;
    const qsizetype size = text.size();
    if (qsizetype(metrics.maxWidth()) * size <= width)
        return true;
    if (const int advance = asciiAdvance(font, metrics))
        return qsizetype(advance) * size <= width;
    return 2 * size <= width && metrics.horizontalAdvance(text) <= width;
}

QSize LiveLogRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QString text = rowText(index);
    const int width = std::max(1, option.rect.width() - 2 * kLogTextMargin);
    const QFontMetrics& metrics = option.fontMetrics;
    if (fitsWithoutShaping(option.font, metrics, text, width))
        return {option.rect.width(), metrics.height() + kLogRowSpacing};
    QTextLayout layout(text, option.font);
    const int height = int(std::ceil(layOut(layout, width)));
    return {option.rect.width(), std::max(height, metrics.height()) + kLogRowSpacing};
}

void LiveLogRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    item.text.clear();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);

    const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (item.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
    const bool selected = item.state & QStyle::State_Selected;
    painter->save();
    painter->setPen(
        item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // Only the lines in sight are laid out and drawn: a long row may be many screens tall.
    const QPointF origin(item.rect.left() + kLogTextMargin, item.rect.top() + kLogRowSpacing / 2);
    const QRectF sight = painter->hasClipping() ? painter->clipBoundingRect()
                                                : QRectF(0, 0, painter->device()->width(),
                                                         painter->device()->height());
    QTextLayout layout(rowText(index), item.font);
    layOut(layout, std::max(1, item.rect.width() - 2 * kLogTextMargin),
           sight.bottom() - origin.y());
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal top = origin.y() + line.y();
        if (top > sight.bottom())
            break;
        if (top + line.height() >= sight.top())
            line.draw(painter, origin);
    }
    painter->restore();

    // The one focus ring: the style's dotted outline is too faint to find in a log.
    if (item.state & QStyle::State_HasFocus)
        drawFocusRing(painter, item.rect, item.palette);
}

} // namespace tovr
