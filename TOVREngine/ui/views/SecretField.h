#pragma once

#include <QLineEdit>

namespace tovr {

// A field for a key or a password. What it holds is bullets only; what was typed it keeps to
// itself. A screen reader is told of every insertion with its text, so a plain password field
// would read a key aloud as it is typed: here it hears a bullet for each character. Nothing
// typed is offered to input methods, copied out, dragged or undone into view. What assistive
// technology sets (voice control, a braille display, a password manager) goes into the secret
// the same way, and is told back as bullets; text set on the field by any other way is taken
// for the secret and masked.
class SecretField : public QLineEdit {
    Q_OBJECT

public:
    explicit SecretField(QWidget* parent = nullptr);

    QString secret() const { return secret_; }
    // Quietly: no `secretChanged`; the caret stays where it was, as far as the text goes.
    void setSecret(const QString& secret);
    // Replaces the characters from `start` to `end` with `text`, as an edit of the user's:
    // `secretChanged` follows.
    void editSecret(int start, int end, const QString& text);

Q_SIGNALS:
    void secretChanged(const QString& secret);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void insertSecret(const QString& text);
    // After the field deleted bullets on its own (Backspace, Delete, a word at once).
    void followDeletion(qsizetype before);
    // After the field's text was set around the secret: whatever is not bullets is the key.
    void followText(const QString& text);

    QString secret_;
};

} // namespace tovr
