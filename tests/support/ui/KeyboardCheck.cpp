#include "support/ui/KeyboardCheck.h"

#include "support/FakeDesktop.h"
#include "support/SpinUntil.h"
#include "support/ui/Screenshots.h"

#include "shell/views/TOVRRootView.h"
#include "ui/views/AccessibleText.h"
#include "ui/views/ColorContrast.h"
#include "ui/views/LabelSelection.h"
#include "ui/views/LiveLogView.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <variant>

namespace tovr::test {

namespace {

QRect placeOf(const QWidget* widget) {
    return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()};
}

// True when `b` comes before `a` in reading order: on a line above it, or on the same line
// and to its left.
bool readsBefore(const QWidget* b, const QWidget* a) {
    const QRect rb = placeOf(b);
    const QRect ra = placeOf(a);
    if (rb.bottom() < ra.top())
        return true;
    if (ra.bottom() < rb.top())
        return false;
    return rb.right() < ra.left();
}

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

QString describe(QWidget* widget) {
    if (!widget)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QStringLiteral(" #") + widget->objectName();
    const QString name = accessibleName(widget);
    if (!name.isEmpty())
        text += QStringLiteral(" “") + name + QStringLiteral("”");
    return text;
}

// What a person can reach with Tab: every control under `screen` on show that takes Tab.
QList<QWidget*> reachable(QWidget* screen) {
    QList<QWidget*> stops;
    for (QWidget* widget : screen->findChildren<QWidget*>())
        if (widget->window() == screen->window() && !widget->focusProxy() && widget->isVisible() &&
            widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            stops.append(widget);
    return stops;
}

// Ctrl+C copies the text selected in a label (which takes no focus) wherever the focus is,
// unless the focus is on something that copies its own selection. Tried on the first label.
std::optional<QString> copyFault(QWidget* screen) {
    QWidget* focus = screen->window()->focusWidget();
    if (!focus || qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractScrollArea*>(focus))
        return std::nullopt;
    for (QLabel* label : screen->findChildren<QLabel*>()) {
        if (label->window() != screen->window() || !label->isVisible() ||
            label->textFormat() != Qt::PlainText || label->text().size() < 2)
            continue;
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(label, &enter); // a pointer makes it selectable
        label->setSelection(0, int(label->text().size()));
        if (!label->hasSelectedText())
            continue;
        // To the clipboard the window was given, if it was given one, and nowhere else.
        ClipboardWriting* given = labelClipboard(screen);
        if (const auto* root = qobject_cast<const TOVRRootView*>(screen->window());
            root && given != root->context().clipboard.get())
            return QStringLiteral("Ctrl+C on %1 does not go to the window's clipboard")
                .arg(describe(focus));
        auto* fake = dynamic_cast<FakeClipboard*>(given);
        const qsizetype before = fake ? fake->texts.size() : 0;
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
        const QString system = QGuiApplication::clipboard()->text();
        const QString copied = !fake                         ? system
                               : fake->texts.size() > before ? fake->texts.last()
                                                             : QString();
        const QString selected = label->selectedText();
        label->setSelection(0, 0);
        if (given && !system.isEmpty())
            return QStringLiteral("Ctrl+C on %1 writes the system clipboard, not the window's")
                .arg(describe(focus));
        // A clipboard a test cannot read (the demo's) was given what the demo shows.
        if ((!given || fake) && copied != selected)
            return QStringLiteral("Ctrl+C on %1 copies “%2”, not the text selected in a label")
                .arg(describe(focus), copied.left(40));
        return std::nullopt;
    }
    return std::nullopt;
}

// What `widget` looks like now, with the margin around it where a ring may be drawn, and
// where it is in its window.
using Look = std::pair<QImage, QRect>;
Look lookOf(QWidget* widget) {
    QWidget* window = widget->window();
    const QRect area = placeOf(widget).adjusted(-3, -3, 3, 3).intersected(window->rect());
    return {window->grab(area).toImage(), placeOf(widget)};
}

// How `widget` shows that it has the focus, from its look with the focus and without: the
// colour of the ring it draws (the commonest colour that changed at 3:1 or more), or a
// finding when too little of it changes so (less than half its outline's length).
std::variant<QRgb, QString> focusShown(QWidget* widget, const Look& withFocus,
                                       const Look& without) {
    const QImage &focused = withFocus.first, &unfocused = without.first;
    // Moved (a page scrolled) or gone (the page moved on while it was walked): not compared.
    if (withFocus.second != without.second || !widget->isVisible())
        return QRgb(0);
    // A ring is drawn at the edge; inside, a field selects its text as Tab enters it.
    QHash<QRgb, int> ring, inside;
    const QRect middle = focused.rect().adjusted(7, 7, -7, -7);
    int changed = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x) {
            const QRgb now = focused.pixel(x, y);
            if (contrastRatio(QColor::fromRgb(now), QColor::fromRgb(unfocused.pixel(x, y))) >=
                3.0) {
                ++changed;
                ++(middle.contains(x, y) ? inside : ring)[now];
            }
        }
    if (ring.isEmpty())
        ring = inside;
    if (const int outline = widget->width() + widget->height(); changed < outline)
        return QStringLiteral("%1 shows its focus in %2 pixels at 3:1, under %3")
            .arg(describe(widget), QString::number(changed), QString::number(outline));
    return std::max_element(ring.keyValueBegin(), ring.keyValueEnd(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// Tab comes into a log at its newest line in sight.
std::optional<QString> logLanding(QWidget* stop) {
    auto* log = qobject_cast<LiveLogView*>(stop);
    int newest = log ? log->model()->rowCount() - 1 : -1;
    while (newest > 0 &&
           !log->viewport()->rect().contains(log->visualRect(log->model()->index(newest, 0))))
        --newest;
    if (newest < 0 || log->currentIndex().row() == newest)
        return std::nullopt;
    return QStringLiteral("Tab comes into %1 on row %2, not on the newest in sight, %3")
        .arg(describe(stop), QString::number(log->currentIndex().row() + 1),
             QString::number(newest + 1));
}

// Tabs `stops` times round `window` from `first`: each control shows its focus, and all of them
// draw one ring.
void checkFocusLooks(QWidget* window, QWidget* first, qsizetype stops,
                     const std::function<void(const QString&)>& fail) {
    first->setFocus(Qt::TabFocusReason);
    Look focused = lookOf(first);
    QMap<QRgb, QString> rings;
    for (qsizetype step = 0; step < stops; ++step) {
        QWidget* from = window->focusWidget();
        if (!from)
            return;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* to = window->focusWidget();
        if (to == from)
            return;
        const auto shown = focusShown(from, focused, lookOf(from));
        if (const auto* fault = std::get_if<QString>(&shown))
            fail(*fault);
        else if (const QRgb ring = std::get<QRgb>(shown); ring != 0) {
            // Edges drawn between pixels blend a little: one ring within 1.25:1.
            const bool known = std::any_of(rings.keyBegin(), rings.keyEnd(), [&](QRgb seen) {
                return contrastRatio(QColor::fromRgb(seen), QColor::fromRgb(ring)) < 1.25;
            });
            if (!known)
                rings.insert(ring, describe(from));
        }
        focused = to ? lookOf(to) : Look();
    }
    if (rings.size() > 1) {
        QStringList drawn;
        for (auto it = rings.cbegin(); it != rings.cend(); ++it)
            drawn << QStringLiteral("%1 in %2").arg(it.value(), QColor::fromRgb(it.key()).name());
        fail(QStringLiteral("focus rings differ: ") + drawn.join(QStringLiteral(", ")));
    }
}

// Every stop has a name, a link takes Return from the window's default button, and rows that
// can be selected and copied are for the keyboard too.
void checkStops(QWidget* screen, const QList<QWidget*>& stops,
                const std::function<void(const QString&)>& fail) {
    for (QWidget* stop : stops) {
        if (accessibleName(stop).isEmpty())
            fail(QStringLiteral("Tab stops on %1, which has no name").arg(describe(stop)));
        if (!isMarkedAsLink(stop))
            continue;
        QKeyEvent claim(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
        claim.ignore();
        QApplication::sendEvent(stop, &claim);
        if (!claim.isAccepted())
            fail(QStringLiteral("Return on %1 goes to the default button").arg(describe(stop)));
    }
    for (auto* rows : screen->findChildren<QAbstractItemView*>())
        if (rows->isVisible() && rows->selectionMode() != QAbstractItemView::NoSelection &&
            !stops.contains(rows))
            fail(QStringLiteral("Tab never reaches %1, whose rows can be selected")
                     .arg(describe(rows)));
}

// A focus is drawn, and a log told of it, only in the active window: made so, unless a sheet
// holds it.
bool activated(QWidget* window) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!window->isActiveWindow() && (!modal || modal->window() == window)) {
        window->activateWindow();
        (void)spinUntil([&] { return window->isActiveWindow(); }, 2000);
    }
    return window->isActiveWindow();
}

} // namespace

void checkKeyboard(QWidget* screen, const QString& name) {
    if (!screen || !screen->isVisible())
        return;
    QApplication::processEvents(); // a page just shown takes its first focus
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* window = screen->window();
    const QList<QWidget*> stops = reachable(screen);
    const auto fail = [&](const QString& finding) {
        ADD_FAILURE() << name.toStdString() << ": " << finding.toStdString();
    };
    checkStops(screen, stops, fail);
    QPointer<QWidget> focus = window->focusWidget();
    // The walk scrolls the page; it is put back as it was after it.
    QList<std::pair<QPointer<QScrollBar>, int>> scrolled;
    for (auto* bar : window->findChildren<QScrollBar*>())
        scrolled.append({bar, bar->value()});
    if (focus && focus->objectName() == QStringLiteral("navigation-back") && stops.size() > 1)
        fail(QStringLiteral("the first focus is on “‹ Back”, not on %1")
                 .arg(describe(*std::find_if(stops.begin(), stops.end(), [](QWidget* w) {
                     return w->objectName() != QStringLiteral("navigation-back");
                 }))));
    if (focus && screen->isAncestorOf(focus) && focus->isVisible() &&
        focus->visibleRegion().boundingRect() != focus->rect())
        fail(QStringLiteral("the focus is on %1, not wholly in sight").arg(describe(focus)));
    if (const auto fault = copyFault(screen))
        fail(*fault);
    if (stops.isEmpty())
        return;

    // From the first control in reading order, Tab must visit each control once, never
    // going back, and come round to the first again. Tab enters a group of exclusive choices
    // once, on one of them (arrows move within it), so its stops are read at each step.
    const bool judgesLooks = activated(window);
    QWidget* first = stops.first();
    for (QWidget* stop : stops)
        if (readsBefore(stop, first))
            first = stop;
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visited{first};
    if (const auto fault = logLanding(first))
        fail(*fault);
    for (qsizetype step = 1;; ++step) {
        QWidget* from = window->focusWidget();
        if (!from) {
            fail(QStringLiteral("the focus was lost after %1").arg(describe(visited.last())));
            break;
        }
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* to = window->focusWidget();
        if (const auto fault = to ? logLanding(to) : std::nullopt)
            fail(*fault);
        const QList<QWidget*> now = reachable(screen);
        if (to == first) {
            for (QWidget* stop : now)
                if (!visited.contains(stop)) {
                    fail(QStringLiteral("Tab comes back to %1 without stopping on %2")
                             .arg(describe(first), describe(stop)));
                    break;
                }
            break;
        }
        if (step > stops.size()) {
            fail(QStringLiteral("Tab from the last control, %1, goes to %2, not back to %3")
                     .arg(describe(from), describe(to), describe(first)));
            break;
        }
        if (!to || !now.contains(to)) {
            fail(QStringLiteral("Tab from %1 goes to %2, which is hidden, disabled or elsewhere")
                     .arg(describe(from), describe(to)));
            break;
        }
        if (to->visibleRegion().isEmpty())
            fail(QStringLiteral("Tab reaches %1, which stays out of sight").arg(describe(to)));
        if (visited.contains(to) || readsBefore(to, from)) {
            fail(QStringLiteral("Tab from %1 goes back to %2").arg(describe(from), describe(to)));
            break;
        }
        visited.append(to);
    }
    if (judgesLooks) {
        checkFocusLooks(window, first, visited.size(), fail);
        withDarkPalette([&] { checkFocusLooks(window, first, visited.size(), fail); });
    }
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    for (const auto& [bar, value] : scrolled)
        if (bar)
            bar->setValue(value);
}

} // namespace tovr::test
