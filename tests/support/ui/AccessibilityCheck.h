#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace tovr::test {

// What a screen reader and a person with low vision meet on `root` (a screen or a sheet), as
// it is painted now: every focusable control without a name made of its visible words, and
// every text under 4.5:1 (3:1 for large titles) against the colour painted behind it, and a
// finished sheet that does not say how it ended, and framed push buttons in more than one
// height. Each finding names the control.
QStringList accessibilityFindings(QWidget* root);

// Records what a screen reader is told has the focus, while it lives: one name (the control's
// objectName, else its class) per widget that takes the focus.
class FocusAnnouncements {
public:
    FocusAnnouncements();
    ~FocusAnnouncements();
    FocusAnnouncements(const FocusAnnouncements&) = delete;
    FocusAnnouncements& operator=(const FocusAnnouncements&) = delete;
    QStringList take();

private:
    class Listener;
    QStringList heard_;
    std::unique_ptr<Listener> listener_;
};

// Fails the current test for every finding on `screen`, in the light palette and in a dark one.
void checkAccessibility(QWidget* root, const QString& screen);

} // namespace tovr::test
