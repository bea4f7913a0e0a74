#pragma once

#include <QList>
#include <QString>

#include <chrono>

class QStackedLayout;
class QStackedWidget;
class QWidget;

namespace tovr {

// The controls under `scope` that Tab stops on (visible, enabled, taking Tab focus), in
// reading order: line by line from the top, left to right within a line. Pending layouts
// are settled first, so controls just shown are where they will be drawn.
QList<QWidget*> tabStopsInReadingOrder(QWidget* scope);

// Moves the focus to the next (or previous) tab stop of `scope` in reading order, wrapping
// round; a window's focusNextPrevChild calls this, so Tab follows what a reader sees however
// late a control was built. False when `scope` has no stop.
bool moveFocusInReadingOrder(QWidget* scope, bool next);

// Set (true) on the control that leaves a page for the one before ("‹ Back").
inline constexpr const char* kWayBackProperty = "tovrWayBack";

// Set (true) on the control a page without a default button begins on, where its first stop
// would not do.
inline constexpr const char* kFirstFocusProperty = "tovrFirstFocus";

// Where the focus goes when `page` comes on screen: its first field, else its default
// (Return) button, else the stop marked to begin on, else its first tab stop in reading
// order that is neither a link nor the way back; null when it has no stop.
QWidget* firstFocus(QWidget* page);

// Once the event loop has laid out `page`: focuses its first focus, or `fallback` when it
// has no stop (a page whose only control is outside it, "‹ Back").
// The control that takes it is scrolled into view.
void focusFirstControl(QWidget* page, QWidget* fallback = nullptr);

// Makes `page` a page of the window, named by `title` (empty: the window's title then): when
// the focus next lands in it as its first focus, a screen reader is told the page (its title
// and first lines) just before. Call it again each time the page comes back on screen.
void markAsPage(QWidget* page, const QString& title);

// Set (true) on a widget whose controls are not built yet: the page's first focus waits for
// them rather than landing on whatever is there now.
inline constexpr const char* kFocusPendingProperty = "tovrFocusPending";

// A page that may be gone at once (a wait over in a moment) takes its first focus only once
// it has stood for `settle`: a screen reader hears no focus on what it could not reach.
void settleBeforeFocus(QWidget* page, std::chrono::milliseconds settle);

// Makes `next` the current page of `stack`, and when the focus was on the page it replaces,
// gives it to `next`'s first focus in one move: a screen reader then hears one focus change,
// not every control the focus would pass on its way off the old page. A page whose first
// focus is not there yet gets it later; until then no control has it.
void showPageFocusingOnce(QStackedWidget* stack, QWidget* next);
// Where the focus of `window`, not in front, waits for the control that is to have it next: a
// disabled spot that takes no Tab, so that the window coming to the front gives the focus to
// nothing, where Qt would give it to its first control. Tab goes on from the top.
void parkFocus(QWidget* window);
// Set (true) on that spot: its focus is no control's, and no screen reader is told of it.
inline constexpr const char* kParkedFocusProperty = "tovrParkedFocus";
void showPageFocusingOnce(QStackedLayout* stack, QWidget* next);

} // namespace tovr
