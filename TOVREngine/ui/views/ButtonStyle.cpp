/*
 * Draws push buttons that carry a ButtonRole as a rounded fill, an optional edge band and their
 * words, and hands every other control and element to the base style. apply tags a button with its
 * role in a dynamic property and gives it one shared proxy style, and the overrides read that tag
 * back through roleOf. Each paint turns the option's state into a Look through lookOf, whose
 * colours come from an Ink cached for the application palette. Sizes are measured from the enabled
 * look.
 */
#include "ui/views/ButtonStyle.h"

#include "ui/views/ColorContrast.h"
#include "ui/views/PaletteStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>

#include <optional>

namespace tovr {

namespace {

// Holds the role as an int; a widget without it, or a null widget, has no role and is left to the
// base style.
constexpr const char* kRoleProperty = "tovrButtonRole";

// What a button shows in one state: a rounded fill, an edge drawn over it, and its words
// inside the padding.
struct Look {
    QColor fill = Qt::transparent;
    QColor edge = Qt::transparent;
    int edgeWidth = 0;
    int margin = 0; // room left outside the edge
    int radius = 0;
    int padX = 0, padY = 0;
    QColor text;
    bool fromLeft = false;
    bool underline = false;
    bool bold = false;
};

// The state the look follows. A disabled button behind an open sheet looks enabled.
struct ButtonState {
    bool enabled, focused, pressed, hovered, checked;
    // sizeFromContents passes a null widget here, so for measuring only the option's own state
    // counts.
    explicit ButtonState(const QStyleOption& option, const QWidget* widget)
        : enabled((option.state & QStyle::State_Enabled) ||
                  (widget && widget->property(kBehindSheetProperty).toBool())),
          focused(option.state & QStyle::State_HasFocus),
          pressed(option.state & QStyle::State_Sunken),
          hovered(option.state & QStyle::State_MouseOver),
          checked(option.state & QStyle::State_On) {}
};

// The colours every role draws with, worked out once for each application palette (the ring
// and the tones are searched for contrast).
struct Ink {
    QColor ring, edge, fill, pressedFill, onFill, button, pressedButton, text, disabledText,
        disabledButton, link;
};

// Only one palette is cached: a different cache key refills the same static Ink, so the reference
// returned earlier changes with it.
const Ink& inkOf(const QPalette& app) {
    static qint64 key = -1; // no palette's
    static Ink ink;
    if (key == app.cacheKey())
        return ink;
    key = app.cacheKey();
    ink.ring = focusRingColor(app);
    ink.edge = controlEdgeColor(app);
    ink.fill = prominentFill(app);
    ink.onFill = app.color(QPalette::HighlightedText);
    ink.pressedFill = mixColors(ink.fill, ink.onFill, 0.2);
    ink.button = app.color(QPalette::Button);
    // darker(115) divides the brightness by 1.15, so a pressed bordered button is about 13% darker
    // than an idle one.
    ink.pressedButton = ink.button.darker(115);
    ink.text = app.color(QPalette::ButtonText);
    ink.disabledText = app.color(QPalette::Disabled, QPalette::ButtonText);
    ink.disabledButton = app.color(QPalette::Disabled, QPalette::Button);
    ink.link = toneColor(Tone::link, app);
    return ink;
}

Look prominentLook(const ButtonState& state, const Ink& ink) {
    // The edge is drawn in the fill colour, so the button looks solid while keeping the 2-pixel
    // band it shows the focus ring in.
    Look look{ink.fill, ink.fill, 2, 0, 6, 16, 4, ink.onFill};
    if (!state.enabled) {
        look.fill = ink.disabledButton;
        look.text = ink.disabledText;
        look.edge = ink.edge;
        look.edgeWidth = 1;
        // The thinner edge is paid back in padding so the words stay put: 0+1+17 is still 18
        // across, as 0+2+16 is, and 1+5 is still 6 down, as 2+4 is.
        look.padX = 17;
        look.padY = 5;
        return look;
    }
    if (state.focused) // the ring is its edge: no second, dotted one on the words
        look.edge = ink.ring;
    if (state.pressed)
        look.fill = ink.pressedFill;
    return look;
}

// Bordered text uses the button's own palette; every other colour comes from the application
// palette through the cached Ink. Borderless and link start from a default Look: transparent, no
// edge, no margin and no padding.
Look lookOf(ButtonRole role, const ButtonState& state, const QPalette& own) {
    const Ink& ink = inkOf(QApplication::palette());
    Look look;
    switch (role) {
    case ButtonRole::prominent:
        return prominentLook(state, ink);
    case ButtonRole::bordered:
        look = {ink.button, ink.edge, 1, 1, 6, 12, 4, own.color(QPalette::ButtonText)};
        // Focus turns the 1-pixel margin into edge, so margin plus edge stays 2 and the words do
        // not shift when the ring appears.
        if (state.focused && state.enabled) {
            look.edge = ink.ring;
            look.edgeWidth = 2;
            look.margin = 0;
        }
        if (state.pressed && state.enabled)
            look.fill = ink.pressedButton;
        break;
    case ButtonRole::borderless:
        // No edge, as a link: its words line up with the text above them; its focus ring is
        // drawn around it.
        look.padY = 4;
        look.text = ink.text;
        look.fromLeft = true;
        break;
    case ButtonRole::link:
        // The link has no padding at all; the hover underline works only because apply turns on
        // WA_Hover for this role.
        look.text = ink.link;
        look.fromLeft = true;
        look.underline = state.hovered;
        break;
    case ButtonRole::score:
        // The square has no padding, so its words fill it; checking it fills it with the prominent
        // colour and bolds the words.
        look = {Qt::transparent, ink.edge, 1, 0, 4, 0, 0, ink.text};
        if (state.checked) {
            look.fill = look.edge = ink.fill;
            look.text = ink.onFill;
            look.bold = true;
        }
        if (state.focused && state.enabled) {
            look.edge = ink.ring;
            look.edgeWidth = 2;
        }
        break;
    }
    // Reached by every role but prominent, which returns early and sets its own disabled colours.
    if (!state.enabled) {
        look.text = ink.disabledText;
        look.underline = false;
    }
    return look;
}

} // namespace

std::optional<ButtonRole> ButtonStyle::roleOf(const QWidget* widget) {
    const QVariant role = widget ? widget->property(kRoleProperty) : QVariant();
    return role.isValid() ? std::optional(static_cast<ButtonRole>(role.toInt())) : std::nullopt;
}

void ButtonStyle::apply(QPushButton* button, ButtonRole role) {
    // Made once, on the first call, and shared by every button; parented to the application, so it
    // is deleted with it.
    static auto* shared = [] {
        auto* style = new ButtonStyle;
        style->setParent(qApp); // over the desktop's own style; it goes with the application
        return style;
    }();
    button->setProperty(kRoleProperty, static_cast<int>(role));
    if (role == ButtonRole::link)
        button->setAttribute(Qt::WA_Hover); // it underlines its words under the pointer
    // Only the property changes for a button already on the shared style, so giving it a new role
    // does not set the style again.
    if (button->style() != shared)
        button->setStyle(shared);
    // A new role can change the size sizeFromContents reports, so the layout is asked to measure
    // again before the repaint.
    button->updateGeometry();
    button->update();
}

void ButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    const auto role = roleOf(widget);
    if (element != CE_PushButton || !button || !role) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const Look look = lookOf(*role, ButtonState(*option, widget), option->palette);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF outer =
        QRectF(option->rect).adjusted(look.margin, look.margin, -look.margin, -look.margin);
    QPainterPath shape;
    shape.addRoundedRect(outer, look.radius, look.radius);
    painter->fillPath(shape, look.fill);
    if (look.edgeWidth > 0) {
        const double inset = look.edgeWidth;
        QPainterPath ring = shape;
        // An outer rounded rectangle plus one inset by the edge width, filled odd-even, paints
        // only the band between them; e.g. radius 6 with a 2-pixel edge gives an inner radius of
        // 4, clamped at 0 for wider edges.
        ring.addRoundedRect(outer.adjusted(inset, inset, -inset, -inset),
                            std::max(0.0, look.radius - inset), std::max(0.0, look.radius - inset));
        ring.setFillRule(Qt::OddEvenFill);
        painter->fillPath(ring, look.edge);
    }
    QFont font = widget->font();
    font.setUnderline(look.underline);
    if (look.bold)
        font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    painter->setPen(look.text);
    // For a bordered button at rest the words sit 1+1+12 = 14 pixels in from each side and 1+1+4 =
    // 6 from the top and bottom.
    const int inset = look.margin + look.edgeWidth;
    const QRect words = option->rect.adjusted(inset + look.padX, inset + look.padY,
                                              -inset - look.padX, -inset - look.padY);
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic |
                (look.fromLeft ? Qt::AlignLeft : Qt::AlignHCenter);
    // Mnemonics are hidden unless the style asks for shortcut underlines.
    if (!proxy()->styleHint(SH_UnderlineShortcut, option, widget))
        flags |= Qt::TextHideMnemonic;
    painter->drawText(words, flags, button->text);
    painter->restore();
}

QSize ButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                    const QSize& contents, const QWidget* widget) const {
    const auto role = roleOf(widget);
    if (type != CT_PushButton || !role || !option)
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    // The room around the words is the same in every state.
    QStyleOption plain = *option;
    // The enabled, unfocused, unpressed look is the one measured; e.g. a prominent button with
    // 60×16 of words comes to 60+2·18 = 96 by 16+2·6 = 28.
    plain.state = State_Enabled;
    const Look look = lookOf(*role, ButtonState(plain, nullptr), option->palette);
    const int around = look.margin + look.edgeWidth;
    return contents + QSize(2 * (around + look.padX), 2 * (around + look.padY));
}

QRect ButtonStyle::subElementRect(SubElement element, const QStyleOption* option,
                                  const QWidget* widget) const {
    // A layout places the button by all it draws: a Mac's own style would inset it.
    if (element == SE_PushButtonLayoutItem && option && roleOf(widget))
        return option->rect;
    return QProxyStyle::subElementRect(element, option, widget);
}

} // namespace tovr
