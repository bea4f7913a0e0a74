#include "ui/views/SheetDialog.h"

#include "ui/views/ApplicationQuit.h"
#include "ui/views/KeyboardFocus.h"

#include <QAction>
#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>

namespace tovr {

namespace {

constexpr const char* kCancelProperty = "tovrSheetCancel";

} // namespace

SheetDialog::SheetDialog(QWidget* parent) : QDialog(parent) {
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    // The window's Quit works in its sheet too, as a Mac's menu bar does: a sheet never holds
    // the application open.
    if (parent)
        for (QAction* action : parent->window()->actions())
            if (action->menuRole() == QAction::QuitRole)
                addAction(action);
}

SheetDialog::~SheetDialog() = default;

void SheetDialog::markCancelButton(QPushButton* button) {
    if (button)
        button->setProperty(kCancelProperty, true);
}

void SheetDialog::present(std::chrono::milliseconds settle) {
    open();
    // Once modal, so that the page's focus stays where it was for when the sheet goes.
    backdrop_.cover(parentWidget() ? parentWidget()->window() : nullptr, this);
    if (settle.count() <= 0) {
        focusFirstControl(this);
        return;
    }
    // Held on no control meanwhile, where Qt would give it to the first.
    parkFocus(this);
    QTimer::singleShot(settle, this, [this] {
        const QWidget* focus = focusWidget();
        if (!focus || focus->property(kParkedFocusProperty).toBool())
            focusFirstControl(this);
    });
}

void SheetDialog::closeSheet() {
    if (closing_)
        return;
    closing_ = true;
    hide();
    deleteLater();
}

void SheetDialog::reject() {
    if (closing_)
        return;
    if (dismissable_) {
        closeSheet();
        return;
    }
    // Esc: the Cancel on show, through its own click, so the run ends the one way it can.
    for (auto* button : findChildren<QPushButton*>())
        if (button->property(kCancelProperty).toBool() && button->isVisible() &&
            button->isEnabled()) {
            button->click();
            return;
        }
}

void SheetDialog::closeEvent(QCloseEvent* event) {
    if (closing_ || dismissable_ || ApplicationQuit::isUnderWay()) {
        event->accept();
        closing_ = true;
        return;
    }
    event->ignore();
}

void SheetDialog::hideEvent(QHideEvent* event) {
    // A window minimised with its sheet hides it too; the sheet is still up.
    if (!event->spontaneous())
        backdrop_.uncover();
    QDialog::hideEvent(event);
}

bool SheetDialog::focusNextPrevChild(bool next) {
    return moveFocusInReadingOrder(this, next) || QDialog::focusNextPrevChild(next);
}

} // namespace tovr
