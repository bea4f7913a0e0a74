/*
 * Helpers that stage sections use to update their rows in place. Each setter first compares the
 * new value with what is shown and does nothing when they are equal. The quiet setters also block
 * the widget's signals, so a refresh driven by the model does not come back to the section as if
 * the user had acted.
 */
#include "workflow/views/StageSectionView.h"

#include "ui/views/AccessibleText.h"
#include "ui/views/Typography.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace tovr::stagerows {

namespace {

constexpr int kCaptionIndent = 20;

} // namespace

QLabel* makeCaption(const QString& text, QWidget* parent, QWidget* describes) {
    auto* label = makePlainLabel(text, TextStyle::footnote, parent);
    if (describes)
        markAsDescriptionOf(label, describes);
    applySecondaryStyle(label);
    label->setContentsMargins(kCaptionIndent, 0, 0, 0);
    return label;
}

void applyWarningStyle(QWidget* widget) {
    applyTone(widget, Tone::warning);
}

// The blocker lasts only for the one setChecked call, so a toggled or clicked handler never sees
// this change.
void setCheckedQuietly(QAbstractButton* box, bool checked) {
    if (box->isChecked() == checked)
        return;
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

void setTextQuietly(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

void setTextQuietly(QLineEdit* field, const QString& text) {
    if (field->text() == text)
        return;
    const QSignalBlocker blocker(field);
    // Clamps the old cursor to the new length. A cursor at 8 in text that becomes 5 characters
    // long lands at 5.
    const int cursor = std::min<int>(field->cursorPosition(), text.size());
    field->setText(text);
    field->setCursorPosition(cursor);
}

void describe(QAbstractButton* box, const QStringList& lines) {
    // Empty caption or warning lines are dropped so they leave no blank line. {"a", "", "b"} is
    // read as "a\nb".
    QStringList shown = lines;
    shown.removeAll(QString());
    const QString description = shown.join(QLatin1Char('\n'));
    if (box->accessibleDescription() != description)
        box->setAccessibleDescription(description);
}

} // namespace tovr::stagerows
