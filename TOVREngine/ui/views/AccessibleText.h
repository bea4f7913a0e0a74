#pragma once

#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

namespace tovr {

// Set (true) on a page of the window: heard as a pane named by its title.
inline constexpr const char* kPageProperty = "tovrPage";
// Set (true) on the window's unseen notice: heard as a notification, named by its sentence.
inline constexpr const char* kNoticeProperty = "tovrNotice";

// What a screen reader speaks for a control that shows `shown`: the words without the
// glyphs that only decorate them ("‹ Back" is "Back", "Choose my folder…" is "Choose my
// folder", "See recommendations →" is "See recommendations").
QString spokenWords(const QString& shown);

// A screen reader hears `label` as a heading (a page's or a sheet's title) and moves by it.
// Call it before the label gets its text: a screen reader that is listening keeps the
// first description it is given of a widget.
void markAsHeading(QWidget* label);

// A screen reader reads the text of `label`, a text a person can select, by parts: what is
// selected of it, and where. Call it before the label is shown, for the same reason.
void markAsReadableText(QLabel* label);

// `label` shows what `control` is heard with (its accessible description): a screen reader
// says it with the control, not again among the page's lines. Call it before the label is
// shown, for the same reason. A null `control` makes it the page's text again.
void markAsDescriptionOf(QLabel* label, QWidget* control);
// Whether `label` is so heard with a control that is still there.
bool describesAControl(const QWidget* label);

// Titles `window` with `title` and, when it changed, tells a screen reader, which speaks the
// new title: a page change is heard by the page's title, not only by the control focused.
void showWindowTitle(QWidget* window, const QString& title);

// A screen reader speaks `text`, which `widget` shows, once the widget is on screen: for a
// sentence that appears or changes away from the focus.
void announceText(QWidget* widget, const QString& text);
// A screen reader hears `window` as a frame (not a bare pane) and any box drawn round a
// group of things as a panel. Call it before the window is shown.
void markAsWindow(QWidget* window);
// The same roles, asked for by a box that may be made before any window (a card).
void useAccessibleRoles();

// Tells a screen reader that `page`, named by its title, has come on screen, with `lines`
// (its first lines of text): spoken once, before the control the focus then lands on.
void announcePage(QWidget* page, const QString& lines);

// A screen reader hears `button`, which opens a web page, as a link. Call it before the
// button is shown, for the same reason.
void markAsLink(QAbstractButton* button);
bool isMarkedAsLink(const QWidget* widget);

} // namespace tovr
