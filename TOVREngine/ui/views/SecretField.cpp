#include "ui/views/SecretField.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace tovr {

namespace {

constexpr QChar kBullet(0x2022);

bool isTyped(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
}

} // namespace

SecretField::SecretField(QWidget* parent) : QLineEdit(parent) {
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
}

void SecretField::setSecret(const QString& secret) {
    if (secret == secret_)
        return;
    secret_ = secret;
    const int cursor = std::min<int>(cursorPosition(), int(secret.size()));
    setText(QString(secret.size(), kBullet));
    setCursorPosition(cursor);
}

void SecretField::insertSecret(const QString& text) {
    if (isReadOnly() || text.isEmpty())
        return;
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    secret_.remove(at, selectedText().size());
    secret_.insert(at, text);
    insert(QString(text.size(), kBullet));
    Q_EMIT secretChanged(secret_);
}

void SecretField::followDeletion(qsizetype before) {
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
    if (isTyped(event->text()) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        insertSecret(event->text());
        event->accept();
        return;
    }
    const qsizetype before = text().size();
    QLineEdit::keyPressEvent(event);
    followDeletion(before);
}

void SecretField::inputMethodEvent(QInputMethodEvent* event) {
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
