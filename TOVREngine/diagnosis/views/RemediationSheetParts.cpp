/*
 * Builds the small widgets both faces of the remediation sheet share: a text box, a busy spinner,
 * an error label, listing rows and a two-label Markdown header. makeHeader gives its labels fixed
 * object names and stores each label's Markdown in a "markdown" property. showHeader later finds
 * the labels by those names and compares new text against that property, so the two functions must
 * be used as a pair and the names kept in step.
 */
#include "diagnosis/views/RemediationSheetParts.h"

#include "ui/views/ScreenScaffold.h"
#include "ui/views/Typography.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tovr {

namespace {

// One line a change adds ("+ " first) or keeps, monospaced and selectable.
QLabel* makeListingRow(const QString& text, bool added, QWidget* parent) {
    auto* row = makePlainLabel(text, TextStyle::caption, parent);
    // With wrapping off, each file line stays on one row as it appears in the file, and long lines
    // widen the row instead of breaking.
    row->setWordWrap(false);
    applyMonospace(row);
    if (added)
        applyTone(row, Tone::success);
    return row;
}

} // namespace

QFrame* makeTextBox(const QString& objectName, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(objectName);
    applySurface(box, Surface::textBox);
    return box;
}

QProgressBar* makeSpinner(QWidget* parent, const QString& accessibleName) {
    auto* spinner = new QProgressBar(parent);
    spinner->setAccessibleName(accessibleName);
    // A 0..0 range makes QProgressBar show an indeterminate busy indicator with no value, which is
    // why its text is hidden as well.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumSize(80, 10);
    return spinner;
}

QLabel* makeErrorLabel(QWidget* parent) {
    auto* label = makePlainLabel({}, TextStyle::footnote, parent);
    applyTone(label, Tone::failure);
    return label;
}

void setRows(QVBoxLayout* layout, QWidget* parent, const QList<std::pair<QString, bool>>& rows) {
    // takeAt(0) returns null once the layout is empty, which ends the loop. The caller owns the
    // returned item, so it is deleted here. Deleting the widget also removes it from its parent.
    // For a non-widget item, widget() is null and deleting null does nothing.
    while (auto* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // New rows are parented to `parent`, not to the layout, so callers pass the widget the layout
    // is installed on.
    for (const auto& [text, added] : rows)
        layout->addWidget(makeListingRow(text, added, parent));
}

namespace {

// Markdown shown again only when it changed, so a render keeps what is selected.
void showHeaderText(QWidget* header, const QString& name, const QString& markdown) {
    auto* label = header->findChild<QLabel*>(name);
    // Compares against the stored source text, not label->text(), because the label shows rendered
    // Markdown. Returning early on an unchanged string keeps any text the user has selected.
    if (label->property("markdown").toString() == markdown)
        return;
    label->setProperty("markdown", markdown);
    showMarkdown(label, markdown);
}

} // namespace

QWidget* makeHeader(const QString& title, const QString& subtitle,
                    const std::shared_ptr<URLOpening>& opener, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* stack = new QVBoxLayout(header);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    auto* titleLabel = makeMarkdownLabel(title, opener, TextStyle::title2, header, true);
    titleLabel->setObjectName(QStringLiteral("remediation-title"));
    // Seeding the property with the first text lets a later showHeader with the same title skip
    // the re-render.
    titleLabel->setProperty("markdown", title);
    stack->addWidget(titleLabel);
    auto* subtitleLabel = makeMarkdownLabel(subtitle, opener, TextStyle::footnote, header);
    subtitleLabel->setObjectName(QStringLiteral("remediation-subtitle"));
    subtitleLabel->setProperty("markdown", subtitle);
    applySecondaryStyle(subtitleLabel);
    // An empty subtitle hides its label so no blank line takes up space; showHeader applies the
    // same rule.
    subtitleLabel->setVisible(!subtitle.isEmpty());
    stack->addWidget(subtitleLabel);
    return header;
}

void showHeader(QWidget* header, const QString& title, const QString& subtitle) {
    showHeaderText(header, QStringLiteral("remediation-title"), title);
    showHeaderText(header, QStringLiteral("remediation-subtitle"), subtitle);
    // Visibility is set on every call, even when showHeaderText returned early because the text
    // had not changed.
    header->findChild<QLabel*>(QStringLiteral("remediation-subtitle"))
        ->setVisible(!subtitle.isEmpty());
}

} // namespace tovr
