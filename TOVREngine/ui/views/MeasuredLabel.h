#pragma once

#include <QLabel>
#include <QList>
#include <QSize>

#include <memory>
#include <optional>
#include <utility>

class QTextLayout;

namespace tovr {

// A label that remembers what it measured. Before the first paint a page's layouts ask each
// wrapped label for its sizes, and for its height at the same few widths, many times over, and
// a label lays its text out afresh for every question (a rich-text one through a whole text
// document). A wrapped plain-text label also answers every width its text fits on one line
// from that one line, which is most of what a page's short labels are asked.
class MeasuredLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    // What the sizes depend on besides the width.
    struct Measured {
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        QFont font;
        QMargins contents;
        int margin = 0;
        int indent = 0;
        bool wordWrap = false;
        int alignment = 0;
        int interaction = 0;
        QSize minimum;
        int maximumWidth = 0;
        bool operator==(const Measured&) const = default;
    };

    void forgetIfChanged() const;
    bool measuresItself() const;
    QSize sizeForWidth(int width) const;
    QSize textSize(int width) const;
    QSize wrappedSize(int width, int flags) const;

    mutable Measured measured_;
    mutable QList<std::pair<int, int>> heights_; // the label's height by its width
    mutable QList<std::pair<int, QSize>> texts_; // the text's extent by the width it wraps at
    mutable std::optional<QSize> line_;          // the text's extent where nothing wraps
    mutable std::optional<QSize> hint_, minimum_;
    mutable std::shared_ptr<QTextLayout> layout_; // the text shaped once, for every width
};

} // namespace tovr
