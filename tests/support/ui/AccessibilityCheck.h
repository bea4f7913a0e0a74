#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <optional>

class QWidget;

namespace tovr::test {

// How a finding names a control: its words, or its identifier and kind.
QString describe(const QWidget* widget);

// What a screen reader and a person with low vision meet on `root` (a screen or a sheet), as
// it is painted now: every focusable control without a name made of its visible words, and
// every text under 4.5:1 (3:1 for large titles) against the colour painted behind it, and a
// finished sheet that does not say how it ended, and framed push buttons in more than one
// height, and a window not heard as a frame, or a frame inside it. Each finding names the
// control.
QStringList accessibilityFindings(QWidget* root);

// Faults in what a screen reader was told over page changes (`lines` from AccessibilityEvents):
// a focus before the page it lands on was told, a page told without `heading` among its words
// or with its name twice, more than one focus for a page, none after the last; with no heading
// (the page stayed), a page told or a focus on any control but one named in `pressed` (the
// one pressed, a sheet's). A page change heard as a focus on the control pressed, which goes
// with the old page, is a focus before the page.
QStringList pageChangeFindings(const QStringList& lines, const QStringList& pressed,
                               const std::optional<QString>& heading);

// Fails the current test for every finding on `screen`, in the light palette and in a dark one.
void checkAccessibility(QWidget* root, const QString& screen);

} // namespace tovr::test
