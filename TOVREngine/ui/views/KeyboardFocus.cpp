#include "ui/views/KeyboardFocus.h"

#include "ui/views/AccessibleText.h"
#include "ui/views/Typography.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace tovr {

namespace {

// Somewhere to type.
bool isField(const QWidget* widget) {
    if (auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

bool isTabStop(const QWidget* widget, const QWidget* window) {
    return widget->window() == window && !widget->focusProxy() && widget->isVisible() &&
           widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// `widgets` line by line from the top, left to right within a line: a widget whose middle
// lies within the line begun above it stands on that line.
QList<QWidget*> inReadingOrder(const QList<QWidget*>& widgets) {
    struct Place {
        QWidget* widget;
        QRect rect; // in the window's coordinates, as if nothing were scrolled
    };
    QList<Place> places;
    for (QWidget* widget : widgets) {
        // Where the page puts it, however far it is scrolled: a control scrolled out above
        // still reads after the window's own bar.
        QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
        for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(parent))
                at += QPoint(area->horizontalScrollBar()->value(),
                             area->verticalScrollBar()->value());
        places.append({widget, QRect(at, widget->size())});
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const Place& a, const Place& b) { return a.rect.top() < b.rect.top(); });
    QList<QWidget*> order;
    for (qsizetype first = 0; first < places.size();) {
        const QRect line = places[first].rect;
        qsizetype end = first + 1;
        while (end < places.size() && places[end].rect.center().y() <= line.bottom())
            ++end;
        std::stable_sort(
            places.begin() + first, places.begin() + end,
            [](const Place& a, const Place& b) { return a.rect.left() < b.rect.left(); });
        for (qsizetype i = first; i < end; ++i)
            order.append(places[i].widget);
        first = end;
    }
    return order;
}

void scrollIntoView(QWidget* target) {
    for (QWidget* parent = target->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(parent))
            area->ensureWidgetVisible(target);
}

// Some control of `page` is still to be built; whoever builds it focuses the page then.
bool focusPending(const QWidget* page) {
    if (page->property(kFocusPendingProperty).toBool())
        return true;
    const QList<QWidget*> inside = page->findChildren<QWidget*>();
    return std::any_of(inside.cbegin(), inside.cend(), [](const QWidget* widget) {
        return widget->property(kFocusPendingProperty).toBool();
    });
}

constexpr const char* kPageToldProperty = "tovrPageTold";
constexpr const char* kParkingName = "focus-parking";
bool parkingNow = false; // the GUI thread's, while the focus is being parked
constexpr qsizetype kMostLinesTold = 8;

QString plainText(const QLabel* label) {
    if (!label->accessibleName().isEmpty())
        return label->accessibleName();
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    return label->text();
}

// The texts of `page` that read before `focus`: its title and first lines, and when there are
// many, the last few before the focus too (the question its buttons answer). A caption is
// left to the control it is heard with.
QString linesBefore(QWidget* page, QWidget* focus) {
    QList<QWidget*> texts{focus};
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->isVisible() && label->window() == page->window() && !describesAControl(label) &&
            !plainText(label).trimmed().isEmpty())
            texts.append(label);
    QStringList lines;
    for (QWidget* text : inReadingOrder(texts)) {
        if (text == focus)
            break;
        lines << plainText(static_cast<QLabel*>(text)).simplified();
    }
    if (lines.size() > kMostLinesTold)
        lines = lines.mid(0, kMostLinesTold / 2) + lines.mid(lines.size() - kMostLinesTold / 2);
    return lines.join(u'\n');
}

// The focus lands on `target`, a page's first focus. The page it is in is told first, the
// first time only, so a screen reader says where the user is before what has the focus.
void giveFirstFocus(QWidget* target) {
    for (QWidget* up = target; up; up = up->isWindow() ? nullptr : up->parentWidget())
        if (up->property(kPageProperty).toBool()) {
            if (!up->property(kPageToldProperty).toBool()) {
                up->setProperty(kPageToldProperty, true);
                announcePage(up, linesBefore(up, target));
            }
            break;
        }
    target->setFocus(Qt::OtherFocusReason);
}

} // namespace

void markAsPage(QWidget* page, const QString& title) {
    if (!title.isEmpty())
        page->setAccessibleName(title);
    page->setProperty(kPageProperty, true);
    page->setProperty(kPageToldProperty, false);
}

QList<QWidget*> tabStopsInReadingOrder(QWidget* scope) {
    if (!scope)
        return {};
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* window = scope->window();
    QList<QWidget*> stops;
    for (QWidget* widget : scope->findChildren<QWidget*>())
        if (isTabStop(widget, window))
            stops.append(widget);
    return inReadingOrder(stops);
}

bool moveFocusInReadingOrder(QWidget* scope, bool next) {
    QList<QWidget*> stops = tabStopsInReadingOrder(scope);
    if (stops.isEmpty())
        return false;
    QWidget* focus = scope->window()->focusWidget();
    // A control disabled while work runs (a sheet over the window, the page checked again)
    // keeps the focus, so it is where it was when the work ends, or moves once to the page that
    // follows: never on to a link further down, or to "‹ Back", in between.
    if (focus && focus->isVisible() && !focus->isEnabled() &&
        (parkingNow || focus->objectName() != QLatin1String(kParkingName)))
        return true;
    QWidget* from = nullptr;
    for (QWidget* inside = focus; inside && !from; inside = inside->parentWidget())
        if (stops.contains(inside))
            from = inside;
    // A focus that is no stop (hidden just now) goes on from where it stood.
    if (!from && focus && scope->isAncestorOf(focus)) {
        stops.append(focus);
        stops = inReadingOrder(stops);
        from = focus;
    }
    const qsizetype at = stops.indexOf(from);
    const qsizetype count = stops.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    QWidget* target = stops[to];
    if (target == focus)
        return true; // the only stop
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    scrollIntoView(target);
    return true;
}

QWidget* firstFocus(QWidget* page) {
    const QList<QWidget*> stops = tabStopsInReadingOrder(page);
    for (QWidget* stop : stops)
        if (isField(stop))
            return stop;
    if (QPushButton* button = findDefaultButton(page); button && stops.contains(button))
        return button;
    for (QWidget* stop : stops)
        if (stop->property(kFirstFocusProperty).toBool())
            return stop;
    // The way on, not a link that leaves for a web page ("Skip", where nothing else can act),
    // nor the way back, which only a page with nothing else to reach begins on.
    for (QWidget* stop : stops)
        if (!isMarkedAsLink(stop) && !stop->property(kWayBackProperty).toBool())
            return stop;
    for (QWidget* stop : stops)
        if (!isMarkedAsLink(stop))
            return stop;
    return stops.isEmpty() ? nullptr : stops.first();
}

void focusFirstControl(QWidget* page, QWidget* fallback) {
    if (!page)
        return;
    QTimer::singleShot(0, page, [page, fallback = QPointer<QWidget>(fallback)] {
        if (!page->isVisible() || focusPending(page))
            return;
        QWidget* first = firstFocus(page);
        QWidget* target = first ? first : fallback.data();
        if (target && target->isVisible() && target->isEnabled()) {
            giveFirstFocus(target);
            scrollIntoView(target);
        }
    });
}

void settleBeforeFocus(QWidget* page, std::chrono::milliseconds settle) {
    page->setProperty(kFocusPendingProperty, true);
    QTimer::singleShot(settle, page, [page] {
        page->setProperty(kFocusPendingProperty, false);
        focusFirstControl(page);
    });
}

void parkFocus(QWidget* window) {
    auto* spot =
        window->findChild<QWidget*>(QLatin1String(kParkingName), Qt::FindDirectChildrenOnly);
    if (!spot) {
        spot = new QWidget(window);
        spot->setObjectName(QLatin1String(kParkingName));
        spot->setProperty(kParkedFocusProperty, true);
        spot->setFocusPolicy(Qt::NoFocus);
        spot->setAttribute(Qt::WA_TransparentForMouseEvents);
        spot->setGeometry(0, 0, 0, 0);
    }
    spot->show();
    spot->setEnabled(true);
    spot->setFocus(Qt::OtherFocusReason);
    const QScopedValueRollback<bool> parking(parkingNow, true);
    spot->setEnabled(false); // keeps the focus: see moveFocusInReadingOrder
}

namespace {

void showFocusingOnce(QWidget* host, QWidget* old, QWidget* next,
                      const std::function<void()>& makeCurrent) {
    // The window's focus, in front or not: a window behind a sheet that has just gone has it
    // given back on coming to the front, and with none it falls on the first control made.
    QWidget* window = host->window();
    QWidget* focus = window->focusWidget();
    if (old && old != next && (!focus || !focus->isVisible() || old->isAncestorOf(focus)) &&
        host->isVisible()) {
        // Laid out beside the old page for a moment, before anything is painted.
        next->setGeometry(old->geometry());
        next->show();
        if (QWidget* first = focusPending(next) ? nullptr : firstFocus(next))
            giveFirstFocus(first);
        else if (!window->isActiveWindow())
            parkFocus(window);
        else if (focus)
            focus->clearFocus();
    }
    makeCurrent();
}

} // namespace

void showPageFocusingOnce(QStackedWidget* stack, QWidget* next) {
    showFocusingOnce(stack, stack->currentWidget(), next,
                     [stack, next] { stack->setCurrentWidget(next); });
}

void showPageFocusingOnce(QStackedLayout* stack, QWidget* next) {
    showFocusingOnce(stack->parentWidget(), stack->currentWidget(), next,
                     [stack, next] { stack->setCurrentWidget(next); });
}

} // namespace tovr
