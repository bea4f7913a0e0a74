/*
 * Shows the MCP servers of a stage as tickable rows, each with a summary caption and a
 * warning-styled disclosure. Servers that accept an API key also get an indented secret key field.
 * A "no agent" note, a link to more servers and "Add selected" follow. The MCPSection holds ticks
 * and keys. Toggling writes a tick and redraws every row from `section_.rows()`. Key edits go
 * straight to the section without a redraw. `render` only records `canAct`. `add` takes no
 * arguments, since the section already holds what was chosen.
 */
#include "workflow/views/stages/MCPSectionView.h"

#include "platform/URLOpening.h"
#include "ui/views/SecretField.h"
#include "ui/views/Typography.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tovr {

namespace {

// This is the left inset of a key row, so the field sits under its checkbox rather than flush with
// it.
constexpr int kFieldIndent = 20;
constexpr int kFieldMaxWidth = 360;

// A secret field: the key is never shown, read out, offered to input methods, or copied out.
SecretField* makeKeyField(const QString& serverName, const QString& objectName, QWidget* parent) {
    auto* field = new SecretField(parent);
    field->setObjectName(objectName);
    // The prompt is both the placeholder and the text measured for the field's minimum width.
    const QString prompt = QString::fromUtf8("API key (optional — unlocks full features)");
    field->setPlaceholderText(prompt);
    applyPlaceholderStyle(field);
    applyFieldStyle(field);
    field->setAccessibleName(QStringLiteral("API key for ") + serverName);
    field->setMaximumWidth(kFieldMaxWidth);
    // Wide enough for the whole prompt (plus the frame and text margins), within the limit.
    field->setMinimumWidth(
        std::min(kFieldMaxWidth, field->fontMetrics().horizontalAdvance(prompt) + 24));
    return field;
}

} // namespace

MCPSectionView::MCPSectionView(MCPSection section, std::shared_ptr<URLOpening> urlOpener,
                               QWidget* parent)
    : StageSectionView(parent), section_(std::move(section)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Visible only while the section has no agent (see `renderRows`).
    noAgent_ = makePlainLabel(MCPSection::noAgentNote(), TextStyle::callout, this);
    noAgent_->setObjectName(QStringLiteral("mcp-no-agent"));
    applySecondaryStyle(noAgent_);
    layout->addWidget(noAgent_);
    for (const auto& server : section_.servers()) {
        auto* row = new QWidget(this);
        auto* rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(1);
        RowWidgets widgets;
        widgets.box = makeCheckBox(server.displayName, row);
        widgets.box->setObjectName(QStringLiteral("mcp-") + server.slug);
        widgets.caption = stagerows::makeCaption(server.summary, row, widgets.box);
        // The disclosure label is built even for servers without one, holding empty text, and
        // `renderRows` hides it when the row has no disclosure.
        widgets.disclosure =
            stagerows::makeCaption(server.disclosure.value_or(QString()), row, widgets.box);
        stagerows::applyWarningStyle(widgets.disclosure);
        rowLayout->addWidget(widgets.box);
        rowLayout->addWidget(widgets.caption);
        rowLayout->addWidget(widgets.disclosure);
        // Only servers that accept a key get a field. For the others `key` stays null and
        // `renderRows` skips it.
        if (MCPSection::acceptsAPIKey(server)) {
            auto* keyRow = new QHBoxLayout;
            keyRow->setContentsMargins(kFieldIndent, 2, 0, 0);
            widgets.key =
                makeKeyField(server.displayName, QStringLiteral("mcp-key-") + server.slug, row);
            // The field starts with the key the section already holds for this slug.
            widgets.key->setSecret(section_.apiKey(server.slug));
            keyRow->addWidget(widgets.key);
            keyRow->addStretch(1);
            rowLayout->addLayout(keyRow);
            const QString slug = server.slug;
            connect(widgets.key, &SecretField::secretChanged, this,
                    [this, slug](const QString& key) { section_.setAPIKey(slug, key); });
        }
        layout->addWidget(row);
        // This is a separate copy of the slug for the tick lambda. The one above is scoped to the
        // key branch.
        const QString slug = server.slug;
        connect(widgets.box, &QCheckBox::toggled, this, [this, slug](bool ticked) {
            section_.setTicked(slug, ticked);
            renderRows();
        });
        rows_.insert(server.slug, widgets);
    }
    layout->addSpacing(2);
    auto* more = makeButton(QString::fromUtf8("Browse curated lists of more MCP servers →"),
                            ButtonRole::link, QStringLiteral("mcp-more"), this);
    applyTextStyle(more, TextStyle::footnote);
    layout->addWidget(more);
    connect(more, &QPushButton::clicked, this, [urlOpener] {
        if (urlOpener)
            urlOpener->open(MCPSection::moreURL());
    });
    layout->addSpacing(4);
    add_ = makeButton(QStringLiteral("Add selected"), ButtonRole::prominent,
                      QStringLiteral("add-mcp"), this);
    layout->addWidget(add_);
    connect(add_, &QPushButton::clicked, this, [this] { section_.add(); });
}

void MCPSectionView::render(const QList<SetupRemediation>&, bool canAct) {
    canAct_ = canAct;
    renderRows();
}

void MCPSectionView::renderRows() {
    for (const auto& row : section_.rows()) {
        // Unlike `operator[]`, `constFind` lets a row the section reports without built widgets be
        // skipped safely.
        const auto it = rows_.constFind(row.slug);
        if (it == rows_.constEnd())
            continue;
        stagerows::setCheckedQuietly(it->box, row.ticked);
        // The box is enabled only for a server not yet added, and only when an agent is present.
        it->box->setEnabled(!row.added && section_.hasAgent());
        stagerows::setTextQuietly(it->caption, row.caption);
        it->disclosure->setVisible(row.disclosure.has_value());
        stagerows::describe(it->box, {row.caption, row.disclosure.value_or(QString())});
        if (it->key) {
            // The key is written back from the section on each render, and its field is shown only
            // when the row asks for it.
            it->key->setSecret(section_.apiKey(row.slug));
            it->key->setVisible(row.showsKeyField);
        }
    }
    noAgent_->setVisible(!section_.hasAgent());
    // Add needs the caller's permission and the section's `canAdd`.
    add_->setEnabled(canAct_ && section_.canAdd());
}

} // namespace tovr
