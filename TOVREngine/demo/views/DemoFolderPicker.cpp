/*
 * Shows a window-modal dialog with a tree of the sandbox file system's folders below the home
 * folder, and reports the chosen folder's path, or nothing, through a callback. pickFolder builds
 * the dialog, lets openTo seed the tree from home down along startPath, and hooks list onto each
 * expansion so a folder's children are read lazily, once per item. Each item carries its full path
 * under kPathRole and a listed flag under kListedRole. The callback runs at most once, and not at
 * all once the picker's alive_ token has been released.
 */
#include "demo/views/DemoFolderPicker.h"

#include "platform/Error.h"
#include "ui/views/FocusRingDelegate.h"
#include "ui/views/Typography.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tovr {

namespace {

// Each item's absolute path; a child's path is its parent's path plus '/' and its name.
constexpr int kPathRole = Qt::UserRole;
// Set once an item's children have been added, so expanding it again does not add them twice.
constexpr int kListedRole = Qt::UserRole + 1;

// The folders in `path`, sorted, without those a Mac hides (dot folders, ~/Library) and
// links (a link could lead out).
QStringList subfolders(const FileSystemOperating& fs, const QString& path) {
    QStringList folders;
    // Compared with whole child paths, so only the home folder's own Library is hidden, not a
    // Library folder deeper down.
    const QString library = fs.homeDirectory() + QStringLiteral("/Library");
    try {
        for (const QString& name : fs.contentsOfDirectory(path)) {
            const QString child = path + u'/' + name;
            bool isDirectory = false;
            // The order matters: fileExists must succeed and report a directory before the
            // attributes are read, and even a link that reports a directory is still dropped by
            // its link type.
            if (name.startsWith(u'.') || child == library || !fs.fileExists(child, &isDirectory) ||
                !isDirectory || fs.attributesOfItem(child).type == FileType::symbolicLink)
                continue;
            folders << name;
        }
    } catch (const Error&) {
        // An unreadable folder shows as empty.
    }
    // Case-insensitive, so "apps" sorts between "Alpha" and "Zeta" rather than after every
    // capitalised name.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return folders;
}

// Fills `item`'s children once, when it is first opened (or walked through).
void list(const FileSystemOperating& fs, QTreeWidgetItem* item, const QIcon& icon) {
    if (item->data(0, kListedRole).toBool())
        return;
    // Marked before reading, so a folder that turns out unreadable or empty is not read again on
    // the next expansion.
    item->setData(0, kListedRole, true);
    const QString path = item->data(0, kPathRole).toString();
    for (const QString& name : subfolders(fs, path)) {
        auto* child = new QTreeWidgetItem(item, {name});
        child->setIcon(0, icon);
        child->setData(0, kPathRole, path + u'/' + name);
        // Every new child shows an expander before it is read; listing it later removes the
        // expander if it proves empty.
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// The home folder at the top of `tree`, opened down to `startPath`; returns the deepest
// folder of it found, to be selected.
QTreeWidgetItem* openTo(const FileSystemOperating& fs, QTreeWidget* tree, const QString& startPath,
                        const QIcon& icon, const QIcon& homeIcon) {
    const QString home = fs.homeDirectory();
    // Labelled with the last component of the home path: a home of /Users/x shows as "x".
    auto* root = new QTreeWidgetItem(tree, {home.section(u'/', -1)});
    root->setIcon(0, homeIcon);
    root->setData(0, kPathRole, home);
    list(fs, root, icon);
    root->setExpanded(true);
    QTreeWidgetItem* selected = root;
    // A start path outside home, or home itself, leaves the root selected; the trailing slash
    // keeps /Users/x2 from matching a home of /Users/x.
    if (!startPath.startsWith(home + u'/'))
        return selected;
    // Walks the start path's components below home, e.g. home/Projects/app gives "Projects" then
    // "app"; empty pieces from doubled slashes are skipped.
    for (const QString& step : startPath.mid(home.size() + 1).split(u'/', Qt::SkipEmptyParts)) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < selected->childCount() && !next; ++i)
            if (selected->child(i)->text(0) == step)
                next = selected->child(i);
        // A component that is hidden, missing or not a folder stops the walk, and the deepest
        // folder matched so far is selected.
        if (!next)
            break;
        // The next level's children must exist before the following component can be matched among
        // them.
        list(fs, next, icon);
        selected->setExpanded(true);
        selected = next;
    }
    return selected;
}

} // namespace

void DemoFolderPicker::pickFolder(const QString& message, const QString& startPath,
                                  std::function<void(std::optional<QString>)> done) {
    // Without a file system there is nothing to show, and the caller gets a cancel at once.
    if (!fs_) {
        done(std::nullopt);
        return;
    }
    auto* dialog = new QDialog(window_);
    dialog->setObjectName(QStringLiteral("demo-folder-picker"));
    // The dialog deletes itself when closed, and every connection below is scoped to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Opened with open() rather than exec(), so pickFolder returns before the user answers.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(message);
    dialog->resize(520, 440);

    auto* layout = new QVBoxLayout(dialog);
    layout->setSpacing(10);
    auto* messageLabel = makePlainLabel(message, TextStyle::body, dialog);
    messageLabel->setObjectName(QStringLiteral("folder-panel-message"));
    layout->addWidget(messageLabel);

    auto* tree = new QTreeWidget(dialog);
    tree->setObjectName(QStringLiteral("demo-folder-tree"));
    tree->setAccessibleName(QStringLiteral("Folders"));
    tree->setHeaderHidden(true);
    tree->setItemDelegate(new FocusRingDelegate(tree));
    tree->header()->setStretchLastSection(true);
    layout->addWidget(tree, 1);

    auto* note = makePlainLabel(QStringLiteral("On a Mac this is the system’s folder panel. "
                                               "Here it shows the demo Mac’s own files."),
                                TextStyle::footnote, dialog);
    note->setObjectName(QStringLiteral("demo-folder-picker-note"));
    applySecondaryStyle(note);
    layout->addWidget(note);

    // As a Mac's panel has them, whatever this desktop's order: the default on the right.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = makeButton(QStringLiteral("Cancel"), ButtonRole::bordered,
                              QStringLiteral("folder-panel-cancel"), dialog);
    buttons->addWidget(cancel);
    auto* choose = makeButton(QStringLiteral("Choose"), ButtonRole::prominent,
                              QStringLiteral("folder-panel-choose"), dialog);
    buttons->addWidget(choose);
    choose->setDefault(true);
    layout->addLayout(buttons);

    // Captured by the expansion lambda, so the file system stays alive for as long as the dialog
    // can expand items.
    const std::shared_ptr<const FileSystemOperating> fs = fs_;
    const QIcon icon = dialog->style()->standardIcon(QStyle::SP_DirIcon);
    tree->setCurrentItem(
        openTo(*fs, tree, startPath, icon, dialog->style()->standardIcon(QStyle::SP_DirHomeIcon)));
    QObject::connect(tree, &QTreeWidget::itemExpanded, dialog,
                     [fs, icon](QTreeWidgetItem* item) { list(*fs, item, icon); });
    QObject::connect(tree, &QTreeWidget::currentItemChanged, dialog,
                     [choose](QTreeWidgetItem* current) { choose->setEnabled(current); });
    tree->setFocus();

    // Shared by every copy of answer, so done runs at most once however the dialog ends.
    auto answered = std::make_shared<bool>(false);
    auto answer = [done, answered,
                   alive = std::weak_ptr<int>(alive_)](std::optional<QString> path) {
        // Once the picker's alive_ has been released, done is no longer called.
        if (std::exchange(*answered, true) || alive.expired())
            return;
        done(std::move(path));
    };
    QObject::connect(choose, &QPushButton::clicked, dialog, [dialog, tree, answer] {
        const QTreeWidgetItem* item = tree->currentItem();
        if (!item)
            return;
        // The path stored on the item, not its label.
        answer(item->data(0, kPathRole).toString());
        dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Cancel, Escape and closing the window all reject, and each of them ends in done receiving
    // nullopt.
    QObject::connect(dialog, &QDialog::rejected, dialog, [answer] { answer(std::nullopt); });
    dialog->open();
}

} // namespace tovr
