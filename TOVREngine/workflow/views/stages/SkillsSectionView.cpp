/*
 * Shows the agent skills of a stage as checkbox rows, with a "no agent" note, a link to more
 * skills and "Add selected". A row is built for every catalogue skill, but `renderRows` shows only
 * those that `section_.rows()` reports. Each shown row's tick, enabled state, caption and
 * description come from the section's row. Toggling writes a tick into the SkillsSection and
 * redraws. `render` ignores the fixes and only records `canAct`. `add` takes no arguments, since
 * the section holds the ticks.
 */
#include "workflow/views/stages/SkillsSectionView.h"

#include "platform/URLOpening.h"
#include "ui/views/Typography.h"
#include "workflow/SetupFlowModel.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovr {

SkillsSectionView::SkillsSectionView(SkillsSection section, std::shared_ptr<URLOpening> urlOpener,
                                     QWidget* parent)
    : StageSectionView(parent), section_(std::move(section)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    noAgent_ = makePlainLabel(SkillsSection::noAgentNote(), TextStyle::callout, this);
    noAgent_->setObjectName(QStringLiteral("skills-no-agent"));
    applySecondaryStyle(noAgent_);
    layout->addWidget(noAgent_);
    // A row for every skill the catalogue has; those the Mac does not list stay hidden.
    for (const auto& skill : section_.catalogue()) {
        RowWidgets widgets;
        // The row container is kept so that `renderRows` can hide the whole row, box and caption
        // together.
        widgets.row = new QWidget(this);
        auto* rowLayout = new QVBoxLayout(widgets.row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(1);
        widgets.box = makeCheckBox(skill.displayName, widgets.row);
        widgets.box->setObjectName(QStringLiteral("skill-") + skill.slug);
        // The caption starts as the catalogue badge and is replaced by the section's caption on
        // each render.
        widgets.caption = stagerows::makeCaption(skill.badge, widgets.row, widgets.box);
        rowLayout->addWidget(widgets.box);
        rowLayout->addWidget(widgets.caption);
        layout->addWidget(widgets.row);
        const QString slug = skill.slug;
        connect(widgets.box, &QCheckBox::toggled, this, [this, slug](bool ticked) {
            section_.setTicked(slug, ticked);
            renderRows();
        });
        rows_.insert(skill.slug, widgets);
    }
    layout->addSpacing(2);
    auto* more = makeButton(QString::fromUtf8("Browse curated lists of more skills →"),
                            ButtonRole::link, QStringLiteral("skills-more"), this);
    applyTextStyle(more, TextStyle::footnote);
    layout->addWidget(more);
    connect(more, &QPushButton::clicked, this, [urlOpener] {
        if (urlOpener)
            urlOpener->open(SkillsSection::moreURL());
    });
    layout->addSpacing(4);
    add_ = makeButton(QStringLiteral("Add selected"), ButtonRole::prominent,
                      QStringLiteral("add-skills"), this);
    layout->addWidget(add_);
    connect(add_, &QPushButton::clicked, this, [this] { section_.add(); });
}

void SkillsSectionView::render(const QList<SetupRemediation>&, bool canAct) {
    canAct_ = canAct;
    renderRows();
}

void SkillsSectionView::renderRows() {
    // Collects the slugs the section reported that have a row. Example: catalogue a, b, c and rows
    // a, c leaves b hidden after the loop below. Before the first render every row is visible.
    QSet<QString> shown;
    for (const auto& row : section_.rows()) {
        const auto it = rows_.constFind(row.slug);
        if (it == rows_.constEnd())
            continue;
        shown.insert(row.slug);
        stagerows::setCheckedQuietly(it->box, row.ticked);
        // A skill that is already installed, or any skill while no agent is present, cannot be
        // ticked.
        it->box->setEnabled(!row.installed && section_.hasAgent());
        stagerows::setTextQuietly(it->caption, row.caption);
        stagerows::describe(it->box, {row.caption});
    }
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
        it->row->setVisible(shown.contains(it.key()));
    noAgent_->setVisible(!section_.hasAgent());
    // Add needs the caller's permission and the section's `canAdd`.
    add_->setEnabled(canAct_ && section_.canAdd());
}

} // namespace tovr
