#include "ui/views/MeasuredLabel.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tovr {

namespace {

constexpr int kRemembered = 4;

template <class T> const T* recall(const QList<std::pair<int, T>>& known, int width) {
    for (const auto& [knownWidth, value] : known)
        if (knownWidth == width)
            return &value;
    return nullptr;
}

template <class T> T remember(QList<std::pair<int, T>>& known, int width, T value) {
    if (known.size() == kRemembered)
        known.removeFirst();
    known.append({width, value});
    return value;
}

} // namespace

void MeasuredLabel::forgetIfChanged() const {
    Measured now{
        text(),        textFormat(), font(),           contentsMargins(),           margin(),
        indent(),      wordWrap(),   int(alignment()), int(textInteractionFlags()), minimumSize(),
        maximumWidth()};
    if (now == measured_)
        return;
    measured_ = std::move(now);
    heights_.clear();
    texts_.clear();
    line_.reset();
    hint_.reset();
    minimum_.reset();
    layout_.reset();
}

// Wrapped plain text that the label lays out through its font's metrics: no text document (it
// is not selectable), no mnemonic (it has no buddy), no picture.
bool MeasuredLabel::measuresItself() const {
    constexpr Qt::TextInteractionFlags document =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    return textFormat() == Qt::PlainText && wordWrap() && !text().isEmpty() && !buddy() &&
           !(textInteractionFlags() & document);
}

QSize MeasuredLabel::textSize(int width) const {
    const QString words = text();
    const int flags = (QStyle::visualAlignment(
                           words.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment()) |
                       Qt::TextWordWrap | Qt::TextExpandTabs) &
                      ~(Qt::AlignVCenter | Qt::AlignHCenter);
    if (!line_)
        line_ = wrappedSize(QWIDGETSIZE_MAX, flags);
    // A glyph that reaches past its advance at the end of a line can still wrap it.
    const double overhang = std::max(0.0, -QFontMetricsF(font()).minRightBearing());
    if (width >= line_->width() + std::ceil(overhang))
        return *line_;
    if (const QSize* known = recall(texts_, width))
        return *known;
    return remember(texts_, width, wrappedSize(width, flags));
}

// What QFontMetrics::boundingRect answers for the text in a rectangle `width` wide, from one
// layout: it shapes the text anew for every width it is asked about, this only breaks lines.
QSize MeasuredLabel::wrappedSize(int width, int flags) const {
    const QString words = text();
    // Tabs are expanded and length variants tried there; no label here has either.
    if (words.contains(u'\t') || words.contains(QChar(0x9c)))
        return fontMetrics().boundingRect(0, 0, width, 2000, flags, words).size();
    if (!layout_) {
        QString lines = words;
        lines.replace(u'\r', u' ').replace(u'\n', QChar::LineSeparator);
        layout_ = std::make_shared<QTextLayout>(lines, font());
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        layout_->setTextOption(option);
        layout_->setCacheEnabled(true);
        // Left open: each width starts its lines afresh, and the shaping stays (a new layout
        // pass would shape the text again).
        layout_->beginLayout();
    }
    const qreal leading = QFontMetricsF(font()).leading();
    qreal height = -leading;
    qreal widest = 0;
    layout_->clearLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(std::max(0, width));
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    const qreal x = (flags & Qt::AlignRight) ? width - widest : 0;
    const qreal y = (flags & Qt::AlignBottom) ? 2000 - height : 0;
    return QRectF(x, y, widest, height).toAlignedRect().size();
}

// What QLabel answers for wrapped plain text, at `width`, or at a width of its choosing for a
// negative one.
QSize MeasuredLabel::sizeForWidth(int width) const {
    if (minimumWidth() > 0)
        width = std::max(width, minimumWidth());
    const QFontMetrics metrics = fontMetrics();
    int hextra = 2 * margin();
    int vextra = hextra;
    int shift = indent();
    if (shift < 0 && frameWidth())
        shift = metrics.horizontalAdvance(u'x') - margin() * 2;
    if (shift > 0) {
        const Qt::Alignment align = alignment();
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            hextra += shift;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            vextra += shift;
    }
    const QMargins contents = contentsMargins();
    const QSize around(hextra + contents.left() + contents.right(),
                       vextra + contents.top() + contents.bottom());
    const bool choose = width < 0;
    if (choose)
        width = std::min(metrics.averageCharWidth() * 80, maximumWidth());
    width -= around.width();
    QSize size = textSize(width);
    // A short text is made narrower and taller rather than one long line.
    if (choose && size.height() < 4 * metrics.lineSpacing() && size.width() > width / 2)
        size = textSize(width / 2);
    if (choose && size.height() < 2 * metrics.lineSpacing() && size.width() > width / 4)
        size = textSize(width / 4);
    return (size + around).expandedTo(minimumSize());
}

QSize MeasuredLabel::minimumSizeHint() const {
    if (!measuresItself())
        return QLabel::minimumSizeHint();
    ensurePolished();
    forgetIfChanged();
    if (!minimum_) {
        hint_ = sizeForWidth(-1);
        const int oneLine = sizeForWidth(QWIDGETSIZE_MAX).height();
        minimum_ = QSize(sizeForWidth(0).width(), std::min(oneLine, hint_->height()));
    }
    return *minimum_;
}

QSize MeasuredLabel::sizeHint() const {
    if (!measuresItself())
        return QLabel::sizeHint();
    minimumSizeHint();
    return *hint_;
}

int MeasuredLabel::heightForWidth(int width) const {
    forgetIfChanged();
    if (const int* known = recall(heights_, width))
        return *known;
    const int height =
        measuresItself() ? sizeForWidth(width).height() : QLabel::heightForWidth(width);
    return remember(heights_, width, height);
}

} // namespace tovr
