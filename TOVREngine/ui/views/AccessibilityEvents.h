#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAccessibleEvent;
class QWidget;

namespace tovr {

// What assistive technology is told while one of these lives: each event a line ("focus
// <control>", "page “…”", "said “…”", "title “…”", "inserted “…” in <control>"), handed to
// `heard`. It
// stands between the widgets and the platform, so nothing reaches a screen reader meanwhile;
// it is for tests and for a by-hand check (TOVR_ACCESSIBILITY_LOG), never for a user.
class AccessibilityEvents {
public:
    explicit AccessibilityEvents(std::function<void(const QString&)> heard = {});
    ~AccessibilityEvents();
    AccessibilityEvents(const AccessibilityEvents&) = delete;
    AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;

    // The lines since the last call.
    QStringList take();
    // The focus lines among `lines`.
    static QStringList focuses(const QStringList& lines);
    // Records `event` when one of these listens. The window's own events go here too where no
    // platform bridge is active to take them.
    static void witness(QAccessibleEvent* event);
    // Tells assistive technology `words`, spoken for `source` (a page, or a sentence shown away
    // from the focus): the one way anything is announced, recorded while one of these listens.
    static void announce(QWidget* source, const QString& words);
    // From now on assistive technology hears a focus only on the control that has it, once it
    // is there: none for a control losing it (cleared, disabled or hidden with its page) and
    // none for the window's parking spot, so a page change is one focus, on what stays.
    static void passOnlyHeldFocus();

private:
    QStringList lines_;
    std::function<void(const QString&)> heard_;
    bool wasActive_ = false;
    QObject focusTracker_;
};

} // namespace tovr
