/*
 * Keeps the key in secret_ while the line edit itself holds one bullet per character. Typed keys,
 * input-method commits, the paste shortcut, the context menu's Paste, a middle click and
 * assistive-technology edits go through insertSecret or editSecret, which change secret_, then the
 * bullets, then emit secretChanged. Deletions the line edit makes on its own are mirrored by
 * length in followDeletion. Text set on the field in any other way reaches followText through
 * textChanged, where it becomes the secret and is masked. The accessible interface reports only
 * bullets and sends its edits to editSecret.
 */
#include "ui/views/SecretField.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRect>
#include <QSignalBlocker>

#include <algorithm>

namespace tovr {

namespace {

constexpr QChar kBullet(0x2022);

// Backspace and Enter carry control characters, not printable ones, so they fall through to the
// line edit.
bool isTyped(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
}

// An empty string passes too; followText tells that case apart by comparing emptiness with the
// secret's.
bool allBullets(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == kBullet; });
}

// What assistive technology reads of the field and how it edits it. The stock interface of a
// line edit sets the field's text as it was given, and the field tells every listener of the
// change before anyone can mask it: here an edit goes into the secret, and what is told is
// bullets.
class SecretFieldAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    explicit SecretFieldAccessible(SecretField* field)
        : QAccessibleWidget(field, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = field()->isReadOnly();
        state.editable = !state.readOnly;
        state.passwordEdit = true;
        state.selectableText = true;
        return state;
    }
    // Value is the shown text, so bullets. An empty description falls back to the placeholder.
    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value)
            return field()->text();
        const QString text = QAccessibleWidget::text(type);
        return text.isEmpty() && type == QAccessible::Description ? field()->placeholderText()
                                                                  : text;
    }
    void setText(QAccessible::Text type, const QString& text) override {
        if (type != QAccessible::Value)
            return QAccessibleWidget::setText(type, text);
        // characterCount is the bullet count, which equals the secret's length, so the whole
        // secret is replaced.
        field()->editSecret(0, characterCount(), text);
    }

    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && field()->hasSelectedText()) {
            *start = field()->selectionStart();
            *end = *start + field()->selectionLength();
        }
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { field()->setSelection(start, end - start); }
    void removeSelection(int index) override {
        if (index == 0)
            field()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0)
            field()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        return field()->text().mid(start, end - start);
    }
    int characterCount() const override { return int(field()->text().size()); }
    // The field shows one mask character per character, each as wide as the next.
    QRect characterRect(int offset) const override {
        const QRect cursor = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QString shown = field()->displayText();
        const int width = shown.isEmpty() ? 0 : field()->fontMetrics().horizontalAdvance(shown[0]);
        // Caret at offset 3 drawn at x 50, bullets 8 pixels wide: offset 5 starts at x 66.
        const QPoint at(cursor.x() + (offset - field()->cursorPosition()) * width, cursor.y());
        return {field()->mapToGlobal(at), QSize(width, cursor.height())};
    }
    int offsetAtPoint(const QPoint& point) const override {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int) override { field()->setCursorPosition(start); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

    void deleteText(int start, int end) override { field()->editSecret(start, end, {}); }
    void insertText(int offset, const QString& text) override {
        field()->editSecret(offset, offset, text);
    }
    void replaceText(int start, int end, const QString& text) override {
        field()->editSecret(start, end, text);
    }

private:
    SecretField* field() const { return static_cast<SecretField*>(widget()); }
};

// Any other class name gets null.
QAccessibleInterface* secretFieldAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(SecretField::staticMetaObject.className()) &&
        object->isWidgetType())
        return new SecretFieldAccessible(static_cast<SecretField*>(object));
    return nullptr;
}

} // namespace

SecretField::SecretField(QWidget* parent) : QLineEdit(parent) {
    // The comma expression lets a function-local static install the factory once, at the first
    // field built.
    static const bool heard = (QAccessible::installFactory(secretFieldAccessible), true);
    Q_UNUSED(heard);
    setEchoMode(QLineEdit::Password);
    setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                        Qt::ImhNoAutoUppercase);
    setAcceptDrops(false);
    setDragEnabled(false);
    // A paste of its own, so the pasted text never passes through the field.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* paste = new QAction(tr("Paste"), this);
    connect(paste, &QAction::triggered, this,
            [this] { insertSecret(QGuiApplication::clipboard()->text()); });
    addAction(paste);
    // The masking setText calls made here come back through this connection as bullets and are
    // ignored there.
    connect(this, &QLineEdit::textChanged, this, &SecretField::followText);
}

void SecretField::setSecret(const QString& secret) {
    if (secret == secret_)
        return;
    secret_ = secret;
    // The caret keeps its offset unless the new secret is shorter: caret 8 with a 5-character
    // secret lands at 5.
    const int cursor = std::min<int>(cursorPosition(), int(secret.size()));
    setText(QString(secret.size(), kBullet));
    setCursorPosition(cursor);
}

void SecretField::editSecret(int start, int end, const QString& text) {
    if (isReadOnly())
        return;
    // Offsets are clamped, and an end before start becomes an insertion at start. With secret
    // abcd, editSecret(1, 3, X) gives aXd, three bullets and the caret at 2.
    start = std::clamp<int>(start, 0, int(secret_.size()));
    end = std::clamp<int>(end, start, int(secret_.size()));
    secret_.replace(start, end - start, text);
    setText(QString(secret_.size(), kBullet));
    setCursorPosition(start + int(text.size()));
    Q_EMIT secretChanged(secret_);
}

void SecretField::followText(const QString& text) {
    // Bullets whose emptiness matches the secret's are the field's own mask. Anything else becomes
    // the secret, bullets included when the secret is empty.
    if (text.isEmpty() == secret_.isEmpty() && allBullets(text))
        return;
    secret_ = text;
    {
        // Blocked so the masking setText does not come back here; the blocker ends before
        // secretChanged goes out.
        const QSignalBlocker quiet(this);
        setText(QString(text.size(), kBullet));
    }
    Q_EMIT secretChanged(secret_);
}

void SecretField::insertSecret(const QString& text) {
    if (isReadOnly() || text.isEmpty())
        return;
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    // The selected bullets are as many as the secret characters they stand for. The secret changes
    // before insert, so the textChanged it sends finds them matching and is ignored.
    secret_.remove(at, selectedText().size());
    secret_.insert(at, text);
    insert(QString(text.size(), kBullet));
    Q_EMIT secretChanged(secret_);
}

void SecretField::followDeletion(qsizetype before) {
    // The gap starts where the caret ended. Five bullets with the caret at 3: Backspace leaves
    // four with the caret at 2, so one character goes at 2.
    const qsizetype gone = before - text().size();
    if (gone <= 0)
        return;
    secret_.remove(cursorPosition(), gone);
    Q_EMIT secretChanged(secret_);
}

void SecretField::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        insertSecret(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    // Nothing to copy out, and no undo that would bring bullets back without their keys.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        event->accept();
        return;
    }
    // Ctrl and Meta combinations go to the line edit for its shortcuts.
    if (isTyped(event->text()) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        insertSecret(event->text());
        event->accept();
        return;
    }
    // Whatever the line edit removes is then removed from the secret.
    const qsizetype before = text().size();
    QLineEdit::keyPressEvent(event);
    followDeletion(before);
}

void SecretField::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text is taken; a preedit never shows, and an empty commit changes nothing.
    insertSecret(event->commitString());
    event->accept();
}

void SecretField::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection: through the secret, as any paste.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        insertSecret(QGuiApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

} // namespace tovr
