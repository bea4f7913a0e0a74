#pragma once

#include "ui/views/ButtonRole.h"
#include "ui/views/PaletteStyle.h"

#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace tovr {

// The text styles the screens use, scaled from the application font so they follow the
// desktop's size settings.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption
};

void applyTextStyle(QWidget* widget, TextStyle style, bool semibold = false);
void applyMonospace(QWidget* widget);
// Lays the application's text out as a Mac does: unhinted, at the outlines' own advances, so
// that a line breaks where it would on a Mac. Call once, before any window is made.
void useMacTextLayout();

// A wrapping label for text from outside or copy shown verbatim: always plain text, and
// selectable.
QLabel* makePlainLabel(const QString& text, TextStyle style = TextStyle::body,
                       QWidget* parent = nullptr);
// The same for an item of a bulleted list: the bullet is drawn, not heard.
QLabel* makeBulletLabel(const QString& text, TextStyle style, QWidget* parent = nullptr);
// The same for a page's, a sheet's or a section's title: semibold, and heard as a heading.
QLabel* makeHeadingLabel(const QString& text, TextStyle style, QWidget* parent = nullptr);
// An empty label that remembers the heights it measured for its last few widths, so that the
// layouts' many questions before a page's first paint lay its text out once a width.
QLabel* makeMeasuredLabel(QWidget* parent = nullptr);
// Shows inline Markdown in a label made by `makeMarkdownLabel`: words without markup as plain
// text, the rest as rich text through the one safe converter.
void showMarkdown(QLabel* label, const QString& markdown);

// A check box whose unticked box shows its edge in both palettes, with a focus ring around
// the whole box, ticked or not.
QCheckBox* makeCheckBox(const QString& text, QWidget* parent = nullptr);

// A button that never becomes a dialog's auto-default; `objectName` is its test identifier.
// Every role shows a clear focus ring. A screen reader hears its words without decorative
// glyphs.
QPushButton* makeButton(const QString& text, ButtonRole role, const QString& objectName,
                        QWidget* parent = nullptr);

// Marks `button` as the one Return presses on its page (see the root window's shortcut), or
// as one it never presses, however it is drawn.
void markDefaultButton(QPushButton* button, bool isDefault = true);
// Whether `button` is marked as one Return never presses.
bool isMarkedNotDefault(const QPushButton* button);
// The button Return presses on `page`: the visible, enabled one marked there; on a page
// with none marked, its only visible prominent button while enabled and not marked away;
// otherwise none.
QPushButton* findDefaultButton(QWidget* page);
// Whether `button` is drawn as its page's default (large and filled), and a prominent or
// bordered button drawn so or not, for a page whose default changes with what it shows.
bool isDrawnAsDefault(const QPushButton* button);
void setDrawnAsDefault(QPushButton* button, bool drawn);

} // namespace tovr
