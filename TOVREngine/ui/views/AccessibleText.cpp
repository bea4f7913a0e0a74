#include "ui/views/AccessibleText.h"

#include "ui/views/AccessibilityEvents.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tovr {

namespace {

constexpr const char* kHeadingProperty = "tovrHeading";
constexpr const char* kLinkProperty = "tovrLink";
constexpr const char* kReadableProperty = "tovrReadableText";
constexpr const char* kDescribesProperty = "tovrDescribes";

// A label heard by its text, with a text interface so a screen reader reads the part of it
// that is selected (by pointer, or by keys after F7); a title label has the heading role
// (the stock one is static text, with no text to read by parts).
class LabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    LabelAccessible(QWidget* label, QAccessible::Role role) : QAccessibleWidget(label, role) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text text) const override {
        if (text == QAccessible::Name && widget()->accessibleName().isEmpty())
            return plainText();
        return QAccessibleWidget::text(text);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !label()->hasSelectedText())
            return;
        *startOffset = label()->selectionStart();
        *endOffset = *startOffset + int(label()->selectedText().size());
    }
    // A caption a control is heard with relates to it: a screen reader reads a page's labels
    // that relate to nothing with the page, and would say it twice. Asked each time: a label
    // becomes a caption after it is made.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto related = QAccessibleWidget::relations(match);
        const auto control = widget()->property(kDescribesProperty).value<QPointer<QWidget>>();
        if (control && (match & QAccessible::Labelled))
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control))
                related.append({face, QAccessible::Labelled});
        return related;
    }

    int selectionCount() const override { return label()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            label()->setSelection(0, 0);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        const int count = characterCount();
        startOffset = qBound(0, startOffset, count);
        endOffset = qBound(startOffset, endOffset, count);
        if (selectionIndex == 0)
            label()->setSelection(startOffset, endOffset - startOffset);
    }
    // A label keeps no caret of its own: the end of its selection stands in for one.
    int cursorPosition() const override {
        int start = 0, end = 0;
        selection(0, &start, &end);
        return end;
    }
    void setCursorPosition(int position) override { setSelection(0, position, position); }
    QString text(int startOffset, int endOffset) const override {
        return plainText().mid(startOffset, qMax(0, endOffset - startOffset));
    }
    int characterCount() const override { return int(plainText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
    QString plainText() const {
        if (label()->textFormat() == Qt::RichText)
            return QTextDocumentFragment::fromHtml(label()->text()).toPlainText();
        return label()->text();
    }
};

// A button that opens a web page, heard by its words with the link role; pressing it
// through the accessibility tree follows it.
class LinkAccessible : public QAccessibleWidget {
public:
    explicit LinkAccessible(QWidget* button) : QAccessibleWidget(button, QAccessible::Link) {}

    QString text(QAccessible::Text text) const override {
        if (text == QAccessible::Name && widget()->accessibleName().isEmpty())
            return spokenWords(button()->text());
        return QAccessibleWidget::text(text);
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            if (widget()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// A page of the window whose own pages come and go inside it (a screen of several steps):
// the page a screen reader names is the inner one, so that its lines are read once.
bool holdsPages(const QWidget* page) {
    const QList<QWidget*> inside = page->findChildren<QWidget*>();
    return std::any_of(inside.cbegin(), inside.cend(), [](const QWidget* widget) {
        return widget->property(kPageProperty).toBool();
    });
}

// A plain widget: a frame while it is a window (made without a parent, it may be placed in
// one later); inside one, a page is a panel named by its title, which a screen reader says
// with the page's lines as the focus enters it (it skips a bare client area); anything else
// a bare client area. Asked each time: a widget becomes a page after it is made.
class PlainWidgetAccessible : public QAccessibleWidget {
public:
    explicit PlainWidgetAccessible(QWidget* widget) : QAccessibleWidget(widget) {}
    QAccessible::Role role() const override {
        if (widget()->isWindow())
            return QAccessible::Window;
        if (widget()->property(kNoticeProperty).toBool())
            return QAccessible::Notification;
        if (widget()->property(kPageProperty).toBool() && !holdsPages(widget()))
            return QAccessible::Pane;
        return QAccessible::Client;
    }
};

QAccessibleInterface* markedAccessible(const QString& className, QObject* object) {
    if (object->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(object);
        // The application's own window (a dialog's class answers before this) is a frame, as
        // any window a screen reader lists; a box drawn round a group of things is a panel,
        // not another frame.
        if (className == QLatin1String("QWidget"))
            return new PlainWidgetAccessible(widget);
        if (className == QLatin1String("QFrame"))
            return new QAccessibleWidget(widget, QAccessible::Grouping);
        // A stack of pages only holds them: a screen reader says the page on show, and would
        // say a stack heard as a layered pane by its role alone ("layered pane") at every page;
        // a bare client area it skips.
        if (className == QLatin1String("QStackedWidget"))
            return new QAccessibleWidget(widget, QAccessible::Client);
    }
    if (className == QLatin1String("QLabel") && object->property(kHeadingProperty).toBool())
        return new LabelAccessible(static_cast<QWidget*>(object), QAccessible::Heading);
    if (className == QLatin1String("QLabel") && object->property(kDescribesProperty).isValid())
        return new LabelAccessible(static_cast<QWidget*>(object), QAccessible::StaticText);
    if (className == QLatin1String("QLabel") && object->property(kReadableProperty).toBool())
        return new LabelAccessible(static_cast<QWidget*>(object), QAccessible::StaticText);
    if (className == QLatin1String("QPushButton") && object->property(kLinkProperty).toBool())
        return new LinkAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

void installFactory() {
    static const bool installed = (QAccessible::installFactory(markedAccessible), true);
    Q_UNUSED(installed);
}

} // namespace

QString spokenWords(const QString& shown) {
    QString words = shown;
    for (const QChar glyph : QStringView(u"‹›←→✓✗"))
        words.remove(glyph);
    words = words.trimmed();
    if (words.endsWith(u'…'))
        words.chop(1);
    return words.simplified();
}

void markAsHeading(QWidget* label) {
    installFactory();
    if (qobject_cast<QLabel*>(label))
        label->setProperty(kHeadingProperty, true);
}

void markAsReadableText(QLabel* label) {
    installFactory();
    label->setProperty(kReadableProperty, true);
}

void markAsDescriptionOf(QLabel* label, QWidget* control) {
    installFactory();
    label->setProperty(kDescribesProperty, QVariant::fromValue(QPointer<QWidget>(control)));
}

bool describesAControl(const QWidget* label) {
    return !label->property(kDescribesProperty).value<QPointer<QWidget>>().isNull();
}

void showWindowTitle(QWidget* window, const QString& title) {
    if (window->windowTitle() == title)
        return;
    window->setWindowTitle(title);
    QAccessibleEvent changed(window, QAccessible::NameChanged);
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(&changed);
    else
        AccessibilityEvents::witness(&changed);
}

void useAccessibleRoles() {
    installFactory();
}

void markAsWindow(QWidget* window) {
    installFactory();
    AccessibilityEvents::passOnlyHeldFocus();
    Q_UNUSED(window);
}

void announcePage(QWidget* page, const QString& lines) {
    installFactory();
    // Named by its title: its heading, else the window's.
    if (page->accessibleName().isEmpty()) {
        QString title = page->window()->windowTitle();
        for (const QLabel* label : page->findChildren<QLabel*>())
            if (label->property(kHeadingProperty).toBool() && label->isVisible() &&
                !label->text().isEmpty()) {
                title = label->text();
                break;
            }
        page->setAccessibleName(title);
    }
    // A heading that repeats the page's name is said once.
    const QString name = page->accessibleName();
    QString rest = lines;
    const qsizetype firstEnd = rest.indexOf(u'\n');
    if (rest.left(firstEnd).simplified() == name.simplified())
        rest = firstEnd < 0 ? QString() : rest.mid(firstEnd + 1);
    // Also its description: what a screen reader reads of an alert where it has no
    // announcement.
    page->setAccessibleDescription(rest);
    AccessibilityEvents::announce(page, rest.isEmpty() ? name : name + u'\n' + rest);
}

bool isMarkedAsLink(const QWidget* widget) {
    return widget->property(kLinkProperty).toBool();
}

namespace {

// Tells the sentence once its widget is shown, and then goes.
class TellWhenShown final : public QObject {
public:
    TellWhenShown(QWidget* widget, QString text) : QObject(widget), text_(std::move(text)) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            // After the show: a screen reader asks about what it is told of.
            QTimer::singleShot(0, watched, [widget = static_cast<QWidget*>(watched), text = text_] {
                if (widget->isVisible())
                    AccessibilityEvents::announce(widget, text);
            });
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QString text_;
};

} // namespace

void announceText(QWidget* widget, const QString& text) {
    // A widget made or changed with its page is often not on screen yet.
    if (!widget->isVisible()) {
        new TellWhenShown(widget, text);
        return;
    }
    QTimer::singleShot(0, widget, [widget, text] { AccessibilityEvents::announce(widget, text); });
}

void markAsLink(QAbstractButton* button) {
    installFactory();
    button->setProperty(kLinkProperty, true);
}

} // namespace tovr
