#include "ui/views/LabelSelection.h"

#include "platform/ClipboardWriting.h"
#include "ui/views/AccessibleText.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/PaletteStyle.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <utility>

namespace tovr {

namespace {

constexpr const char* kSelectableProperty = "tovrSelectableText"; // made by makeSelectableText
constexpr const char* kSelectedProperty = "tovrTextSelectable";   // selectable now
constexpr const char* kByKeysProperty = "tovrTextByKeys";         // of a window

// Where the labels under a root copy to: a child of that root.
class LabelClipboard final : public QObject {
public:
    LabelClipboard(QWidget* root, std::shared_ptr<ClipboardWriting> clipboard)
        : QObject(root), clipboard(std::move(clipboard)) {}
    std::shared_ptr<ClipboardWriting> clipboard;
};

void copyText(const QWidget* from, const QString& text) {
    if (ClipboardWriting* clipboard = labelClipboard(from))
        clipboard->setText(text);
    else if (QClipboard* system = QGuiApplication::clipboard())
        system->setText(text);
}

// A screen reader is told when keys or the pointer changed what is selected in a label.
class SelectionAnnouncer final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease)
            announceSelection(static_cast<QLabel*>(watched));
        return false;
    }

private:
    void announceSelection(QLabel* label) {
        const int start = label->hasSelectedText() ? label->selectionStart() : -1;
        const int end = start < 0 ? -1 : start + int(label->selectedText().size());
        if (std::pair(start, end) == announced_)
            return;
        announced_ = {start, end};
        if (!QAccessible::isActive())
            return;
        QAccessibleTextSelectionEvent selected(label, start, end);
        QAccessible::updateAccessibility(&selected);
    }

    std::pair<int, int> announced_{-1, -1};
};

// Copy goes where the window's labels copy to, not the system clipboard the label's own
// menu would write.
void showMenu(QLabel* label, const QPoint& at) {
    auto* menu = new QMenu(label);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(QStringLiteral("Copy"));
    copy->setEnabled(label->hasSelectedText());
    QObject::connect(copy, &QAction::triggered, label,
                     [label] { copyText(label, label->selectedText()); });
    QAction* all = menu->addAction(QStringLiteral("Select All"));
    QObject::connect(all, &QAction::triggered, label,
                     [label] { label->setSelection(0, int(label->text().size())); });
    menu->popup(label->mapToGlobal(at));
}

void makeSelectable(QLabel* label) {
    const bool byKeys = selectsTextByKeys(label->window());
    label->setTextInteractionFlags(byKeys ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                          : Qt::TextSelectableByMouse);
    // Selectable by mouse alone it would be a click-focus widget, which a screen reader
    // announces as focusable although Tab never stops on it.
    label->setFocusPolicy(byKeys ? Qt::StrongFocus : Qt::NoFocus);
    if (label->property(kSelectedProperty).toBool())
        return;
    label->setProperty(kSelectedProperty, true);
    label->installEventFilter(new SelectionAnnouncer(label));
    ringAroundWhileFocused(label); // a label draws no focus ring of its own
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(label, &QLabel::customContextMenuRequested, label,
                     [label](const QPoint& at) { showMenu(label, at); });
}

// Keys on the labels of every window: F7 switches selection by keys; Ctrl+C (Cmd-C) copies
// the text selected in a label wherever the focus is, unless the focus is on something that
// copies a selection of its own (a field, a log).
class LabelKeys : public QObject {
public:
    static LabelKeys& shared() {
        static auto* keys = new LabelKeys(qApp);
        return *keys;
    }

    // Sees every event of the application: the event's type is asked first.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::Show &&
             type != QEvent::MouseButtonRelease) ||
            !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        auto* label = qobject_cast<QLabel*>(widget);
        if (type == QEvent::MouseButtonRelease && label && label->hasSelectedText())
            lastSelected_ = label;
        // A label shown in a window that selects by keys, after it switched.
        if (type == QEvent::Show && label && label->property(kSelectableProperty).toBool() &&
            selectsTextByKeys(label->window()) && label->focusPolicy() == Qt::NoFocus)
            makeSelectable(label);
        if (type != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F7 && key->modifiers() == Qt::NoModifier) {
            selectTextByKeys(widget->window(), !selectsTextByKeys(widget->window()));
            return true;
        }
        if (!key->matches(QKeySequence::Copy) || qobject_cast<QLineEdit*>(widget) ||
            qobject_cast<QAbstractScrollArea*>(widget))
            return false;
        return copySelectedLabelText(widget->window());
    }

    // The focused label's selection, else the one made last, else any label's.
    QString selectionIn(QWidget* window) const {
        if (auto* label = qobject_cast<QLabel*>(window->focusWidget());
            label && label->hasSelectedText())
            return label->selectedText();
        if (lastSelected_ && lastSelected_->window() == window && lastSelected_->hasSelectedText())
            return lastSelected_->selectedText();
        for (auto* label : window->findChildren<QLabel*>())
            if (label->window() == window && label->isVisible() && label->hasSelectedText())
                return label->selectedText();
        return {};
    }

private:
    explicit LabelKeys(QObject* app) : QObject(app) { app->installEventFilter(this); }

    QPointer<QLabel> lastSelected_;
};

// A selectable label lays its text out through a text document, several times the work of a
// plain one, again for every width a layout asks about; a page has dozens and lays them out
// before its first paint. So a label turns selectable when a pointer first comes to it, before
// the press that starts a selection reaches it.
class SelectableOnPointer : public QObject {
public:
    explicit SelectableOnPointer(QLabel* label) : QObject(label) {
        setObjectName(QLatin1String(kName));
        label->installEventFilter(this);
    }
    // The one waiting on `label`, if any (found by name: the class has no meta-object of its own).
    static QObject* on(const QLabel* label) {
        return label->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseButtonPress) {
            watched->removeEventFilter(this);
            makeSelectable(static_cast<QLabel*>(watched));
            deleteLater();
        }
        return false;
    }

private:
    static constexpr const char* kName = "tovr-selectable-on-pointer";
};

} // namespace

void makeSelectableText(QLabel* label) {
    LabelKeys::shared();
    markAsReadableText(label);
    label->setFocusPolicy(Qt::NoFocus);
    label->setProperty(kSelectableProperty, true);
    if (!SelectableOnPointer::on(label))
        new SelectableOnPointer(label);
}

void stopWaitingForPointer(QLabel* label) {
    markAsReadableText(label);
    label->setProperty(kSelectableProperty, false); // F7 would take its links away
    if (QObject* waiting = SelectableOnPointer::on(label)) {
        label->removeEventFilter(waiting);
        waiting->deleteLater();
    }
}

void copyLabelsTo(QWidget* root, std::shared_ptr<ClipboardWriting> clipboard) {
    new LabelClipboard(root, std::move(clipboard));
}

ClipboardWriting* labelClipboard(const QWidget* widget) {
    for (const QWidget* up = widget; up; up = up->parentWidget())
        for (QObject* child : up->children())
            if (auto* holder = dynamic_cast<LabelClipboard*>(child))
                return holder->clipboard.get();
    return nullptr;
}

QString selectedLabelText(QWidget* window) {
    return window ? LabelKeys::shared().selectionIn(window) : QString();
}

bool copySelectedLabelText(QWidget* window) {
    const QString text = selectedLabelText(window);
    if (text.isEmpty())
        return false;
    copyText(window, text);
    return true;
}

void selectTextByKeys(QWidget* window, bool on) {
    if (!window)
        return;
    window->setProperty(kByKeysProperty, on);
    for (auto* label : window->findChildren<QLabel*>())
        if (label->window() == window && label->property(kSelectableProperty).toBool())
            makeSelectable(label);
    // Off, the focus goes on from a label to the next control.
    if (QWidget* focus = window->focusWidget(); !on && qobject_cast<QLabel*>(focus))
        moveFocusInReadingOrder(window, true);
}

bool selectsTextByKeys(const QWidget* window) {
    return window && window->property(kByKeysProperty).toBool();
}

} // namespace tovr
