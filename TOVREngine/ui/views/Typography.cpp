#include "ui/views/Typography.h"

#include "ui/views/AccessibleText.h"
#include "ui/views/ButtonStyle.h"
#include "ui/views/LabelSelection.h"
#include "ui/views/MarkdownText.h"
#include "ui/views/MeasuredLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tovr {

namespace {

constexpr const char* kDefaultProperty = "tovrDefaultButton";
constexpr const char* kLinkedHtmlProperty = "tovrLinkedHtml"; // rich text with links, untoned
constexpr const char* kLinkToneProperty = "tovrLinkToned";

double scaleFor(TextStyle style) {
    switch (style) {
    case TextStyle::largeTitle:
        return 2.0;
    case TextStyle::title:
        return 1.7;
    case TextStyle::title2:
        return 1.4;
    case TextStyle::title3:
        return 1.2;
    case TextStyle::headline:
    case TextStyle::body:
        return 1.0;
    case TextStyle::callout:
        return 0.95;
    case TextStyle::subheadline:
        return 0.9;
    case TextStyle::footnote:
        return 0.85;
    case TextStyle::caption:
        return 0.8;
    }
    return 1.0;
}

} // namespace

void applyTextStyle(QWidget* widget, TextStyle style, bool semibold) {
    QFont font = QApplication::font();
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPointSizeF(base * scaleFor(style));
    if (semibold || style == TextStyle::headline)
        font.setWeight(QFont::DemiBold);
    widget->setFont(font);
}

void useMacTextLayout() {
    QFont font = QApplication::font();
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
}

void applyMonospace(QWidget* widget) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(widget->font().pointSizeF());
    font.setHintingPreference(QApplication::font().hintingPreference());
    widget->setFont(font);
}

namespace {

// A list item: its bullet painted before the text, in the secondary tone, so that a screen
// reader hears the item once, by its words.
class BulletLabel final : public MeasuredLabel {
public:
    // Styled before its bullet is measured: a font it never shows would be loaded for it.
    BulletLabel(TextStyle style, QWidget* parent) : MeasuredLabel(parent) {
        applyTextStyle(this, style);
        makeRoom();
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange)
            makeRoom();
        MeasuredLabel::changeEvent(event);
    }

    void paintEvent(QPaintEvent* event) override {
        MeasuredLabel::paintEvent(event);
        QPainter painter(this);
        painter.setPen(toneColor(Tone::secondary, palette()));
        painter.drawText(QRect(0, contentsRect().top(), contentsMargins().left(), height()),
                         Qt::AlignLeft | Qt::AlignTop, bullet());
    }

private:
    static constexpr int kGap = 8;
    static QString bullet() { return QStringLiteral("•"); }
    void makeRoom() {
        setContentsMargins(fontMetrics().horizontalAdvance(bullet()) + kGap, 0, 0, 0);
    }
};

// Return on a focused link follows it, as a click or Space does: the link claims the key
// before the window's shortcut or a sheet can give it to their default button.
class FollowedOnReturn final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        event->accept();
        if (type == QEvent::KeyPress && !key->isAutoRepeat())
            static_cast<QAbstractButton*>(watched)->click();
        return true;
    }
};

QLabel* showPlainText(QLabel* label, const QString& text, TextStyle style) {
    markAsReadableText(label); // before its text: a screen reader keeps what it heard first
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    makeSelectableText(label);
    applyTextStyle(label, style);
    return label;
}

} // namespace

QLabel* makePlainLabel(const QString& text, TextStyle style, QWidget* parent) {
    return showPlainText(new MeasuredLabel(parent), text, style);
}

QLabel* makeMeasuredLabel(QWidget* parent) {
    return new MeasuredLabel(parent);
}

void showMarkdown(QLabel* label, const QString& markdown) {
    const QString html = markdownToHtml(markdown);
    label->setProperty(kLinkedHtmlProperty, QVariant());
    // Rich text is laid out through a whole text document, again for every width asked
    // about, so words that render to themselves go in as plain text.
    if (html == markdown.toHtmlEscaped()) {
        label->setTextFormat(Qt::PlainText);
        label->setText(markdown);
        if (!(label->textInteractionFlags() & Qt::TextSelectableByMouse))
            makeSelectableText(label);
        return;
    }
    // Already selectable, with its links: the wait for a pointer ends.
    stopWaitingForPointer(label);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    label->setFocusPolicy(Qt::NoFocus);
    if (!html.contains(QLatin1String("<a "))) {
        label->setText(html);
        return;
    }
    // Rich text colours its links when it is parsed, from the application's palette: the
    // link tone goes in with each link, again when the palette changes.
    label->setProperty(kLinkedHtmlProperty, html);
    const auto tone = [label] {
        const QString linked = label->property(kLinkedHtmlProperty).toString();
        if (!linked.isEmpty())
            label->setText(QString(linked).replace(
                QLatin1String("<a "),
                QStringLiteral("<a style=\"color: %1;\" ")
                    .arg(toneColor(Tone::link, QApplication::palette()).name())));
    };
    if (label->property(kLinkToneProperty).toBool()) {
        tone();
        return;
    }
    label->setProperty(kLinkToneProperty, true);
    followPalette(label, tone);
}

QLabel* makeBulletLabel(const QString& text, TextStyle style, QWidget* parent) {
    auto* label = showPlainText(new BulletLabel(style, parent), text, style);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* makeHeadingLabel(const QString& text, TextStyle style, QWidget* parent) {
    auto* label = new MeasuredLabel(parent);
    markAsHeading(label);
    showPlainText(label, text, style);
    applyTextStyle(label, style, true);
    return label;
}

QPushButton* makeButton(const QString& text, ButtonRole role, const QString& objectName,
                        QWidget* parent) {
    auto* button = new QPushButton(parent);
    // Marked before it has words: a screen reader keeps the first description it is given.
    if (role == ButtonRole::link)
        markAsLink(button);
    button->setText(text);
    button->setObjectName(objectName);
    if (const QString spoken = spokenWords(text); spoken != text)
        button->setAccessibleName(spoken);
    button->setAutoDefault(false);
    button->setDefault(false);
    switch (role) {
    case ButtonRole::prominent:
    case ButtonRole::bordered:
        break;
    case ButtonRole::borderless:
    case ButtonRole::link:
        button->setFlat(true);
        break;
    case ButtonRole::score:
        button->setCheckable(true);
        break;
    }
    if (role == ButtonRole::link) {
        button->setCursor(Qt::PointingHandCursor);
        button->installEventFilter(new FollowedOnReturn(button));
    }
    if (role == ButtonRole::link || role == ButtonRole::borderless)
        ringAroundWhileFocused(button);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (role == ButtonRole::prominent || role == ButtonRole::bordered)
        setDrawnAsDefault(button, role == ButtonRole::prominent);
    else
        ButtonStyle::apply(button, role);
    return button;
}

void setDrawnAsDefault(QPushButton* button, bool drawn) {
    const ButtonRole role = drawn ? ButtonRole::prominent : ButtonRole::bordered;
    QFont font = button->font();
    font.setWeight(drawn ? QFont::DemiBold : QFont::Normal);
    button->setFont(font);
    // One height for every push button, filled or not, as a Mac's controls of one size.
    button->setMinimumHeight(34);
    if (ButtonStyle::roleOf(button) != role)
        ButtonStyle::apply(button, role);
}

QCheckBox* makeCheckBox(const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    applyCheckBoxStyle(box);
    // No wider than its words, so its focus ring hugs them in a column that fills the page.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return box;
}

void markDefaultButton(QPushButton* button, bool isDefault) {
    button->setProperty(kDefaultProperty, isDefault);
}

bool isMarkedNotDefault(const QPushButton* button) {
    const QVariant marked = button->property(kDefaultProperty);
    return marked.isValid() && !marked.toBool();
}

bool isDrawnAsDefault(const QPushButton* button) {
    return ButtonStyle::roleOf(button) == ButtonRole::prominent;
}

QPushButton* findDefaultButton(QWidget* page) {
    if (!page)
        return nullptr;
    // A marked button on show decides, even while disabled (nothing chosen yet); without
    // one, a page's only prominent button is what Return means.
    bool marked = false;
    QList<QPushButton*> prominent;
    for (auto* button : page->findChildren<QPushButton*>()) {
        if (!button->isVisible())
            continue;
        if (button->property(kDefaultProperty).toBool()) {
            if (button->isEnabled())
                return button;
            marked = true;
        }
        if (isDrawnAsDefault(button) && !isMarkedNotDefault(button))
            prominent.append(button);
    }
    if (marked || prominent.size() != 1 || !prominent.first()->isEnabled())
        return nullptr;
    return prominent.first();
}

} // namespace tovr
