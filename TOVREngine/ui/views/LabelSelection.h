#pragma once

#include <QString>

#include <memory>

class QLabel;
class QWidget;

namespace tovr {

class ClipboardWriting;

// The text of a label can be selected: by pointer once a pointer has come to it, and by keys in
// a window where F7 switched it on (Tab then stops on every text too, Shift with the arrows
// selects, F7 again switches it off). Ctrl+C (Cmd-C) copies the text selected in a label of
// the window, wherever the focus is, as the label's own menu does, to the clipboard given to
// the window.
void makeSelectableText(QLabel* label);
// A label that shows its text some other way (rich text with links) no longer waits for a
// pointer to become selectable.
void stopWaitingForPointer(QLabel* label);

// Labels under `root`, and in its sheets, copy to `clipboard` (the demo Mac's changes nothing
// on the machine); elsewhere to the system clipboard.
void copyLabelsTo(QWidget* root, std::shared_ptr<ClipboardWriting> clipboard);
// Where a label under `widget` copies to; null: the system clipboard.
ClipboardWriting* labelClipboard(const QWidget* widget);

// The text selected in one of `window`'s labels (the focused one, else the selection made
// last), or none.
QString selectedLabelText(QWidget* window);
// Copies that text where the window's labels copy to; false when none is selected.
bool copySelectedLabelText(QWidget* window);

// Text selection by keys in `window` (a sheet or a whole window), on or off.
void selectTextByKeys(QWidget* window, bool on);
bool selectsTextByKeys(const QWidget* window);

} // namespace tovr
