/*
 * Hands URLs to Qt's desktop services and text to the application clipboard, and asks for a folder
 * through a window-modal QFileDialog that answers through a callback instead of a return value.
 * pickFolder builds the dialog, lets Qt draw it or the system show its own, and for the drawn
 * panel inserts the message as a new top row of the dialog's grid. It then opens the dialog
 * without blocking, and a shared flag lets only the first of the selection or rejection signals
 * call back.
 */
#include "ui/views/LiveDesktopServices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>

#include "ui/views/Typography.h"

#include <array>

namespace tovr {

void LiveURLOpener::open(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void LiveClipboard::setText(const QString& text) {
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

namespace {

// The panel's message above its contents.
void showMessage(QFileDialog* dialog, const QString& message) {
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    if (!grid || message.isEmpty())
        return;
    // Every item leaves the grid with its row, column and spans; taking from the end and
    // prepending keeps their order. Each goes back one row lower, freeing row 0: an item at
    // (2,1,1,2) returns at (3,1,1,2).
    QList<std::pair<QLayoutItem*, std::array<int, 4>>> items;
    while (grid->count() > 0) {
        std::array<int, 4> at{};
        grid->getItemPosition(grid->count() - 1, &at[0], &at[1], &at[2], &at[3]);
        items.prepend({grid->takeAt(grid->count() - 1), at});
    }
    for (const auto& [item, at] : items)
        grid->addItem(item, at[0] + 1, at[1], at[2], at[3]);
    auto* label = makePlainLabel(message, TextStyle::body, dialog);
    label->setObjectName(QStringLiteral("folder-panel-message"));
    // The message spans every column the grid has, and at least one when it reports none.
    grid->addWidget(label, 0, 0, 1, std::max(1, grid->columnCount()));
}

} // namespace

LiveFolderPicker::Panel LiveFolderPicker::panelOfThisSystem() {
#if defined(Q_OS_MACOS)
    return Panel::system;
#else
    return Panel::drawn;
#endif
}

void LiveFolderPicker::pickFolder(const QString& message, const QString& startPath,
                                  std::function<void(std::optional<QString>)> done) {
    auto* dialog = new QFileDialog(window_, message, startPath);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // Only the drawn panel needs DontUseNativeDialog; the system panel shows just the title, so it
    // gets no message row.
    dialog->setOption(QFileDialog::DontUseNativeDialog, panel_ == Panel::drawn);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    dialog->setWindowModality(Qt::WindowModal);
    if (panel_ == Panel::drawn)
        showMessage(dialog, message);
    // Both lambdas share this flag, and std::exchange returns its old value, so `done` runs only
    // for whichever signal comes first.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [done, answered](const QString& folder) {
                         if (std::exchange(*answered, true))
                             return;
                         done(folder);
                     });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [done, answered] {
        if (std::exchange(*answered, true))
            return;
        done(std::nullopt);
    });
    // open() returns at once; the answer arrives later through the two signals.
    dialog->open();
}

} // namespace tovr
