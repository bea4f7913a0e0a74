#pragma once

#include "ui/views/ButtonRole.h"

#include <QProxyStyle>

#include <optional>

class QPushButton;

namespace tovr {

// Draws the screens' push buttons in their roles over the application's own style, from the
// palette as it is when they paint. No style sheet: a window with one pays for the whole
// style-sheet machinery before its first paint.
class ButtonStyle final : public QProxyStyle {
public:
    // Draws `button` in `role` from now on; the one style is shared by every button.
    static void apply(QPushButton* button, ButtonRole role);
    // The role `widget` is drawn in; none for a widget this style does not draw.
    static std::optional<ButtonRole> roleOf(const QWidget* widget);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;

private:
    ButtonStyle() = default;
};

} // namespace tovr
