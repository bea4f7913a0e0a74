#include "ui/views/LiveLogView.h"

#include "platform/ClipboardWriting.h"
#include "platform/ReleaseOnWorker.h"
#include "ui/views/LiveLogAccessible.h"
#include "ui/views/LiveLogLines.h"
#include "ui/views/LiveLogRowDelegate.h"
#include "ui/views/PaletteStyle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace tovr {

LiveLogView::LiveLogView(const QString& accessibleName, std::shared_ptr<ClipboardWriting> clipboard,
                         QWidget* parent)
    : QTableView(parent), clipboard_(std::move(clipboard)) {
    static const bool heard = (QAccessible::installFactory(liveLogAccessible), true);
    Q_UNUSED(heard);
    lines_ = new LiveLogLines(this);
    setModel(lines_);
    setItemDelegate(new LiveLogRowDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows wrap at the view's width: nothing to scroll to sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    fitRows();
    setAccessibleName(accessibleName);
    // A stop in the sheet's reading order; Tab goes on to the next control, not the next row.
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);

    auto* copy = new QAction(tr("Copy"), this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &LiveLogView::copySelection);
    auto* selectEverything = new QAction(tr("Select All"), this);
    selectEverything->setShortcut(QKeySequence::SelectAll);
    selectEverything->setShortcutContext(Qt::WidgetShortcut);
    connect(selectEverything, &QAction::triggered, this, &QAbstractItemView::selectAll);
    addAction(copy);
    addAction(selectEverything);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    frame_.setSingleShot(true);
    connect(&frame_, &QTimer::timeout, this, &LiveLogView::takeFrame);
}

LiveLogView::~LiveLogView() = default;

bool LiveLogView::event(QEvent* event) {
    // Copy and Select All are the log's own while it has the focus, before a menu's or the
    // window's shortcut with the same keys.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

void LiveLogView::keyPressEvent(QKeyEvent* event) {
    // The selected lines, whole; the table alone would copy the current row.
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
    } else if (readWithinRow(event)) {
        event->accept();
    } else {
        QTableView::keyPressEvent(event);
    }
}

void LiveLogView::setSource(QObject* owner, std::function<const QStringList&()> lines) {
    owner_ = owner;
    source_ = std::move(lines);
    linesAdded();
}

void LiveLogView::linesAdded() {
    if (!frame_.isActive())
        frame_.start(kFrameMs);
}

void LiveLogView::setRowIdentifier(std::function<QString(const QString&)> identify) {
    lines_->setIdentify(std::move(identify));
}

void LiveLogView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Every row is one line high again until it is measured in the new font.
        std::fill(measuredAt_.begin(), measuredAt_.end(), 0);
        fitRows();
        measureVisibleRows();
    }
}

void LiveLogView::resizeEvent(QResizeEvent* event) {
    const QScrollBar* bar = verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    QTableView::resizeEvent(event);
    fitColumn();
    if (atBottom)
        showNewest();
}

void LiveLogView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    measureVisibleRows();
}

// Tab lands on the newest line in sight, where the log is, not on its first line, on one
// scrolled away, or on one an earlier visit landed on before more lines came. A line the
// person chose stays while it is in sight.
void LiveLogView::focusInEvent(QFocusEvent* event) {
    const bool inSight = viewport()->rect().intersects(visualRect(currentIndex()));
    if (event->reason() != Qt::MouseFocusReason && !(chosen_ && inSight))
        landOnNewest();
    QTableView::focusInEvent(event);
}

void LiveLogView::landOnNewest() {
    if (lines_->rowCount() == 0)
        return;
    const QScopedValueRollback landing(landing_, true);
    selectionModel()->setCurrentIndex(lines_->index(newestInSight(), 0),
                                      QItemSelectionModel::NoUpdate);
}

int LiveLogView::newestInSight() const {
    int row = rowAt(viewport()->height() - 1);
    if (row < 0)
        row = lines_->rowCount() - 1;
    // A row cut by the bottom edge would scroll the view when it became current.
    if (row > rowAt(0) && rowViewportPosition(row) + rowHeight(row) > viewport()->height())
        --row;
    return row;
}

void LiveLogView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous); // the table's events miscount rows
    chosen_ = !landing_ && current.isValid();
    tellRowEvent(this, QAccessible::Focus, current);
}

void LiveLogView::selectionChanged(const QItemSelection& selected,
                                   const QItemSelection& deselected) {
    QAbstractItemView::selectionChanged(selected, deselected);
    tellRowEvent(this, QAccessible::SelectionAdd, selected.indexes().value(0));
    tellRowEvent(this, QAccessible::SelectionRemove, deselected.indexes().value(0));
}

// A row taller than the log is read a screen at a time: coming to it from above shows its
// start, from below its end, and while any of it is in sight the view stays where it is.
void LiveLogView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (hint != EnsureVisible || !index.isValid() ||
        rowHeight(index.row()) <= viewport()->height()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    const int top = rowViewportPosition(index.row());
    const int bottom = top + rowHeight(index.row());
    QScrollBar* bar = verticalScrollBar();
    if (bottom <= 0)
        bar->setValue(bar->value() + bottom - viewport()->height());
    else if (top >= viewport()->height())
        bar->setValue(bar->value() + top);
}

// Up, Down, Page Up and Page Down inside a row taller than the log scroll through it; at
// its start or end they move on to the row before or after.
bool LiveLogView::readWithinRow(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    const int height = viewport()->height();
    if (!current.isValid() || rowHeight(current.row()) <= height ||
        (event->modifiers() & ~Qt::KeypadModifier))
        return false;
    const int top = rowViewportPosition(current.row());
    const int bottom = top + rowHeight(current.row());
    if (bottom <= 0 || top >= height)
        return false;
    const int line = fontMetrics().lineSpacing();
    const int page = std::max(line, height - line);
    const bool down = event->key() == Qt::Key_Down || event->key() == Qt::Key_PageDown;
    const bool paging = event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp;
    if (!down && event->key() != Qt::Key_Up && event->key() != Qt::Key_PageUp)
        return false;
    const int left = down ? bottom - height : -top;
    if (left > 0) {
        const int by = std::min(paging ? page : line, left);
        verticalScrollBar()->setValue(verticalScrollBar()->value() + (down ? by : -by));
    } else if (paging) {
        // The table would page to a line inside this row again.
        QKeyEvent step(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, event->modifiers());
        QTableView::keyPressEvent(&step);
    } else {
        return false;
    }
    return true;
}

void LiveLogView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // No line yet to show the focus on: the log shows it.
    if (hasFocus() && !currentIndex().isValid()) {
        QPainter painter(viewport());
        drawFocusRing(&painter, viewport()->rect(), palette());
    }
}

void LiveLogView::fitRows() {
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kLogRowSpacing);
}

// The column is the view's width; the rows in sight are measured again at a new width.
void LiveLogView::fitColumn() {
    const int width = std::max(1, viewport()->width());
    if (horizontalHeader()->sectionSize(0) == width)
        return;
    horizontalHeader()->resizeSection(0, width);
    measureVisibleRows();
}

bool LiveLogView::measureRows(int first, int last) {
    const int width = columnWidth(0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, width, verticalHeader()->defaultSectionSize());
    QAbstractItemDelegate* delegate = itemDelegate();
    bool changed = false;
    {
        // The header places its sections again after each resize unless it is told to wait,
        // and the table would queue a repaint per row: the batch is told once, below.
        const QSignalBlocker quiet(verticalHeader());
        verticalHeader()->setUpdatesEnabled(false);
        for (int row = first; row <= last; ++row) {
            const int height = delegate->sizeHint(option, lines_->index(row, 0)).height();
            measuredAt_[row] = width;
            if (rowHeight(row) != height) {
                setRowHeight(row, height);
                changed = true;
            }
        }
        verticalHeader()->setUpdatesEnabled(true);
    }
    if (changed)
        viewport()->update();
    return changed;
}

bool LiveLogView::measureVisibleRows() {
    const int top = rowAt(0);
    if (measuring_ || top < 0)
        return false;
    measuring_ = true;
    const int width = columnWidth(0);
    const int rows = lines_->rowCount();
    bool changed = false;
    for (int row = top, y = rowViewportPosition(top); row < rows && y < viewport()->height();
         ++row) {
        if (measuredAt_[row] != width)
            changed = measureRows(row, row) || changed;
        y += rowHeight(row);
    }
    if (changed)
        updateGeometries();
    measuring_ = false;
    return changed;
}

// The newest line in sight; rows above it measured at a new width may push it down once.
void LiveLogView::showNewest() {
    scrollToBottom();
    if (measureVisibleRows())
        scrollToBottom();
}

void LiveLogView::takeFrame() {
    if (!owner_ || !source_)
        return;
    const QStringList& all = source_();
    const qsizetype shown = lines_->lines().size();
    // As many lines as the frame has room for, and at least one; a line on one line of the
    // view costs no layout.
    const int width = std::max(1, columnWidth(0) - 2 * kLogTextMargin);
    qsizetype count = 0;
    for (qsizetype characters = 0; shown + count < all.size() && count < kLinesPerFrame;) {
        const QString& line = all.at(shown + count);
        if (!fitsWithoutShaping(font(), fontMetrics(), line, width))
            characters += std::min(line.size(), LiveLogLines::kShownCharacters);
        if (count > 0 && characters > kCharactersPerFrame)
            break;
        ++count;
    }
    if (count <= 0)
        return;
    lines_->append(all, shown, count);
    measuredAt_.resize(lines_->rowCount(), 0);
    if (measureRows(int(shown), int(shown + count - 1)))
        updateGeometries();
    showNewest();
    // While the person has not moved in it, the focus stays on the newest line.
    if (hasFocus() && !chosen_)
        landOnNewest();
    if (shown + count < all.size())
        frame_.start(kFrameMs);
}

const QStringList& LiveLogView::lines() const {
    return lines_->lines();
}

QString LiveLogView::toPlainText() const {
    return lines_->lines().join(u'\n');
}

QString LiveLogView::selectedText() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QStringList picked;
    picked.reserve(rows.size());
    for (int row : rows)
        picked.append(lines_->lines().at(row));
    return picked.join(u'\n');
}

void LiveLogView::copySelection() {
    const QString text = selectedText();
    if (text.isEmpty())
        return;
    if (clipboard_)
        clipboard_->setText(text);
    else if (QClipboard* system = QGuiApplication::clipboard())
        system->setText(text);
}

} // namespace tovr
