#include "ui/views/AccessibilityEvents.h"

#include "ui/views/AccessibleText.h"
#include "ui/views/KeyboardFocus.h"

#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace tovr {

namespace {

AccessibilityEvents* listening = nullptr;
[[maybe_unused]] constexpr const char* kNoticeName = "accessibility-notice";
QAccessible::UpdateHandler previousHandler = nullptr;

// A platform bridge that finds no screen reader switches the events off; while one of these
// listens they stay on.
class KeepActive : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        if (!active && listening)
            QTimer::singleShot(0, qApp, [] {
                if (listening)
                    QAccessible::setActive(true);
            });
    }
};
KeepActive keepActive;

QString nameOf(QObject* object) {
    if (!object)
        return QStringLiteral("nothing");
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

QString quoted(const QString& text) {
    return QStringLiteral("“%1”").arg(text);
}

// The line for an event a screen reader acts on; empty for the rest (moves, shows, states).
QString describe(QAccessibleEvent* event) {
    QAccessibleInterface* face = event->accessibleInterface();
    QObject* object = event->object() ? event->object() : (face ? face->object() : nullptr);
    const QString source = nameOf(object);
    const auto said = [face](QAccessible::Text text) {
        return face ? face->text(text) : QString();
    };
    switch (event->type()) {
    case QAccessible::Focus:
        return QStringLiteral("focus ") + source + QStringLiteral(" ") +
               quoted(said(QAccessible::Name));
    case QAccessible::NameChanged:
        if (object && object->isWidgetType() && static_cast<QWidget*>(object)->isWindow())
            return QStringLiteral("title ") + quoted(said(QAccessible::Name));
        return QStringLiteral("name ") + source + QStringLiteral(" ") +
               quoted(said(QAccessible::Name));
    case QAccessible::TextInserted:
        return QStringLiteral("inserted ") +
               quoted(static_cast<QAccessibleTextInsertEvent*>(event)->textInserted()) +
               QStringLiteral(" in ") + source;
    case QAccessible::TextRemoved:
        return QStringLiteral("removed ") +
               quoted(static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved()) +
               QStringLiteral(" in ") + source;
    case QAccessible::TextUpdated:
        return QStringLiteral("updated ") +
               quoted(static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted()) +
               QStringLiteral(" in ") + source;
    case QAccessible::ValueChanged:
        return QStringLiteral("value ") + quoted(said(QAccessible::Value)) +
               QStringLiteral(" of ") + source;
    default:
        return {};
    }
}

// A focus event for a control that does not hold the focus now: Qt tells one as a control
// loses it, and a screen reader takes it for a focus on that control.
bool isStaleFocus(QAccessibleEvent* event) {
    if (event->type() != QAccessible::Focus)
        return false;
    QObject* object = event->object();
    if (!object || !object->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(object);
    return widget != QApplication::focusWidget() || !widget->isVisible() ||
           widget->property(kParkedFocusProperty).toBool();
}

// The platform's bridge, behind the filter: with no handler installed, Qt hands the event on
// to it.
void passHeldFocus(QAccessibleEvent* event) {
    if (isStaleFocus(event))
        return;
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

} // namespace

void AccessibilityEvents::passOnlyHeldFocus() {
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    // A recorder listening now hands over to the filter as it ends.
    if (listening)
        previousHandler = &passHeldFocus;
    else
        QAccessible::installUpdateHandler(&passHeldFocus);
}

AccessibilityEvents::AccessibilityEvents(std::function<void(const QString&)> heard)
    : heard_(std::move(heard)) {
    listening = this;
    previousHandler = QAccessible::installUpdateHandler(&AccessibilityEvents::witness);
    wasActive_ = QAccessible::isActive();
    QAccessible::installActivationObserver(&keepActive);
    QAccessible::setActive(true);
    // Where no platform bridge takes events (a test's offscreen screen), the focus Qt would
    // report is taken from the application itself.
    QObject::connect(qApp, &QApplication::focusChanged, &focusTracker_, [](QWidget*, QWidget* now) {
        if (now && !QAccessible::isActive()) {
            QAccessibleEvent focused(now, QAccessible::Focus);
            witness(&focused);
        }
    });
}

void AccessibilityEvents::witness(QAccessibleEvent* event) {
    if (!listening || isStaleFocus(event))
        return;
    const QString line = describe(event);
    if (line.isEmpty())
        return;
    listening->lines_.append(line);
    if (listening->heard_)
        listening->heard_(line);
}

void AccessibilityEvents::announce(QWidget* source, const QString& words) {
    if (listening) {
        // A page says its title and first lines, anything else a sentence.
        const bool page = source->property(kPageProperty).toBool();
        const QString line = (page ? QStringLiteral("page ") : QStringLiteral("said ")) +
                             quoted(QString(words).replace(u'\n', QStringLiteral(" | ")));
        listening->lines_.append(line);
        if (listening->heard_)
            listening->heard_(line);
        return;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (!QAccessible::isActive())
        return;
    QAccessibleAnnouncementEvent said(source, words);
    QAccessible::updateAccessibility(&said);
#else
    // No announcement before Qt 6.8: an alert, read from the source's name and description.
    // (Events reach the platform only while assistive technology listens.)
    QAccessibleEvent said(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&said);
    // An alert reaches no screen reader on Linux, which hears a page as the focus enters it,
    // and a sentence as a notification coming into view.
    if (source->property(kPageProperty).toBool())
        return;
    QWidget* window = source->window();
    auto* notice =
        window->findChild<QWidget*>(QLatin1String(kNoticeName), Qt::FindDirectChildrenOnly);
    if (!notice) {
        notice = new QWidget(window); // never shown: nothing to see or to reach
        notice->setObjectName(QLatin1String(kNoticeName));
        notice->setProperty(kNoticeProperty, true);
        notice->setFocusPolicy(Qt::NoFocus);
        useAccessibleRoles();
    }
    notice->setAccessibleName(words);
    QAccessibleEvent gone(notice, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&gone);
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}

AccessibilityEvents::~AccessibilityEvents() {
    QAccessible::installUpdateHandler(previousHandler);
    QAccessible::removeActivationObserver(&keepActive);
    listening = nullptr;
    QAccessible::setActive(wasActive_);
}

QStringList AccessibilityEvents::take() {
    return std::exchange(lines_, {});
}

QStringList AccessibilityEvents::focuses(const QStringList& lines) {
    QStringList focused;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("focus ")))
            focused << line;
    return focused;
}

} // namespace tovr
