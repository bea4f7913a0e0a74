#include "support/ui/ContrastCheck.h"

#include "support/ui/AccessibilityCheck.h"
#include "ui/views/ColorContrast.h"
#include "ui/views/PaletteStyle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <optional>

namespace tovr::test {

namespace {

// The colour most of `area` is painted in.
QColor paintedBehind(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    const int step = area.width() * area.height() > 40000 ? 3 : 1;
    for (int y = area.top(); y <= area.bottom(); y += step)
        for (int x = area.left(); x <= area.right(); x += step)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    return QColor::fromRgb(most);
}

// The painted colour in `area` that stands out most from `behind`.
QColor mostDistinct(const QImage& image, const QRect& area, const QColor& behind) {
    QColor best = behind;
    double ratio = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = QColor::fromRgb(image.pixel(x, y));
            if (const double r = contrastRatio(pixel, behind); r > ratio) {
                ratio = r;
                best = pixel;
            }
        }
    return best;
}

bool isPainted(const QImage& image, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = QColor::fromRgb(image.pixel(x, y));
            if (qAbs(pixel.red() - colour.red()) < 24 &&
                qAbs(pixel.green() - colour.green()) < 24 &&
                qAbs(pixel.blue() - colour.blue()) < 24)
                return true;
        }
    return false;
}

QColor over(const QColor& colour, const QColor& background) {
    const double a = colour.alphaF();
    return QColor::fromRgbF(colour.redF() * a + background.redF() * (1 - a),
                            colour.greenF() * a + background.greenF() * (1 - a),
                            colour.blueF() * a + background.blueF() * (1 - a));
}

// The text a widget paints and the palette role it paints it in, if it paints any.
std::optional<QPalette::ColorRole> textRole(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text().trimmed().isEmpty() ? std::nullopt
                                                 : std::optional(label->foregroundRole());
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().trimmed().isEmpty() ? std::nullopt
                                                  : std::optional(button->foregroundRole());
    if (auto* field = qobject_cast<const QLineEdit*>(widget))
        return field->text().isEmpty()
                   ? (field->placeholderText().isEmpty() ? std::nullopt
                                                         : std::optional(QPalette::PlaceholderText))
                   : std::optional(QPalette::Text);
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return edit->document()->isEmpty() ? std::nullopt : std::optional(QPalette::Text);
    if (auto* edit = qobject_cast<const QTextEdit*>(widget))
        return edit->document()->isEmpty() ? std::nullopt : std::optional(QPalette::Text);
    if (auto* list = qobject_cast<const QAbstractItemView*>(widget))
        return !list->model() || list->model()->rowCount() == 0 ? std::nullopt
                                                                : std::optional(QPalette::Text);
    return std::nullopt;
}

// Disabled only by a sheet open in front of its window, which disables the window's parts:
// it must look as it did before.
bool disabledBySheetAlone(const QWidget* widget) {
    const QWidget* window = widget->window();
    const auto dialogs = window->findChildren<QDialog*>();
    if (std::none_of(dialogs.begin(), dialogs.end(),
                     [](const QDialog* sheet) { return sheet->isVisible() && sheet->isModal(); }))
        return false;
    for (const QWidget* up = widget; up != window; up = up->parentWidget())
        if (up->testAttribute(Qt::WA_ForceDisabled) && up->parentWidget() != window)
            return false;
    return true;
}

} // namespace

void checkContrast(QWidget* widget, QWidget* root, const QImage& image, QStringList& findings) {
    const auto role = textRole(widget);
    if (!role)
        return;
    if (!widget->isEnabled() && !disabledBySheetAlone(widget)) {
        // Exempt from contrast, but it must look disabled, unless a sheet came in front of it
        // while it was enabled (it keeps the look it had).
        const QPalette& palette = widget->palette();
        if (qobject_cast<QAbstractButton*>(widget) &&
            !widget->property(kBehindSheetProperty).toBool() &&
            palette.color(QPalette::Disabled, *role) == palette.color(QPalette::Active, *role))
            findings << describe(widget) + QStringLiteral(": disabled, it looks enabled");
        return;
    }
    QRect area = widget->visibleRegion()
                     .boundingRect()
                     .translated(widget->mapTo(root, QPoint()))
                     .intersected(image.rect());
    // Empty, or a sliver at a scroll area's edge too thin to hold a line of its text.
    if (area.isEmpty() ||
        area.height() < std::min(widget->height(), widget->fontMetrics().height()))
        return;
    // Inside the control's edge and focus ring, where its text is.
    if (area.width() > 12 && area.height() > 12)
        area.adjust(3, 3, -3, -3);
    const QColor behind = paintedBehind(image, area);
    // The palette's text colour, unless a style sheet paints this state in another one.
    QColor text = over(widget->palette().color(QPalette::Active, *role), behind);
    if (!isPainted(image, area, text))
        text = mostDistinct(image, area, behind);
    QList<QColor> colours{text};
    auto* label = qobject_cast<QLabel*>(widget);
    if (label && label->textFormat() != Qt::PlainText && label->text().contains("<a "))
        colours << over(widget->palette().color(QPalette::Active, QPalette::Link), behind);
    const QFont font = widget->font();
    const double body = QApplication::font().pointSizeF();
    const bool large = font.pointSizeF() >= body * 1.5 ||
                       (font.pointSizeF() >= body * 1.17 && font.weight() >= QFont::DemiBold);
    const double needed = large ? 3.0 : 4.5;
    for (const QColor& colour : colours) {
        const double ratio = contrastRatio(colour, behind);
        if (ratio < needed)
            findings << describe(widget) + QStringLiteral(": text %1 on %2 is %3:1, under %4:1")
                                               .arg(colour.name(), behind.name())
                                               .arg(ratio, 0, 'f', 1)
                                               .arg(needed);
    }
}

} // namespace tovr::test
