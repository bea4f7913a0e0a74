#include "workflow/views/StageBodyView.h"

#include "ui/views/BusyIndicator.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/ScreenScaffold.h"

#include "ui/views/Typography.h"
#include "workflow/SetupFlowModel.h"
#include "workflow/SetupSelections.h"
#include "workflow/views/StageSectionFactories.h"
#include "workflow/views/StageSectionView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovr {

namespace {

constexpr int kSiblingSpacing = 16;

QVBoxLayout* stack(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

StageBodyView::StageBodyView(const ScreenContext& context, const StageBodyModels& models,
                             SetupFlowModel* model, SetupSelections* selections, StageID stage,
                             QWidget* parent)
    : QWidget(parent), context_(context), model_(model), selections_(selections), stage_(stage),
      presenter_(models.presenter(StageScope{model, selections, stage_})) {
    auto* layout = stack(this, kSiblingSpacing);

    // Filled when it is first shown: most stages never show it.
    banner_ = new QWidget(this);
    stack(banner_, kSiblingSpacing);
    layout->addWidget(banner_);

    fixList_ = new QWidget(this);
    fixLayout_ = stack(fixList_, kSiblingSpacing);
    layout->addWidget(fixList_);

    if (const auto kind = presenter_.specialKind()) {
        section_ = makeStageSection(*kind, {context_, models, {model_, selections_, stage_}, this});
        layout->addWidget(section_);
    }

    skip_ = makeButton(QStringLiteral("Skip"), ButtonRole::borderless, QStringLiteral("stage-skip"),
                       this);
    auto* skipRow = new QHBoxLayout;
    skipRow->addWidget(skip_);
    // Beside the controls while the stage is checked again and they are disabled.
    busy_ = new BusyIndicator(QStringLiteral("Checking this step again…"), this);
    busy_->setObjectName(QStringLiteral("stage-busy"));
    skipRow->addWidget(busy_);
    skipRow->addStretch(1);
    layout->addLayout(skipRow);
    connect(skip_, &QPushButton::clicked, this, [this] { presenter_.skip(); });

    if (model_)
        connect(model_, &SetupFlowModel::changed, this, &StageBodyView::refresh);
    setProperty(kFocusPendingProperty, true); // until the first disk read shows the body
    readDisk();
    refresh();
}

void StageBodyView::readDisk() {
    // The files are read off the GUI thread; until the first answer the body stays hidden
    // (it would show Homebrew as missing), later answers replace earlier ones in place.
    QList<DiskRead> more;
    if (section_)
        if (DiskRead read = section_->diskRead())
            more.append(std::move(read));
    presenter_.readDiskInBackground(this, std::move(more), [this] {
        const bool firstShown = !diskRead_;
        diskRead_ = true;
        setProperty(kFocusPendingProperty, false);
        refresh();
        // The page came on screen without its body; now the body leads the reading order.
        if (firstShown)
            for (QWidget* page = parentWidget(); page; page = page->parentWidget())
                if (auto* scaffold = qobject_cast<ScreenScaffold*>(page)) {
                    focusFirstControl(scaffold);
                    break;
                }
    });
}

void StageBodyView::refresh() {
    if (!model_)
        return;
    if (presenter_.probedAgain())
        readDisk();
    // Nothing to show before the disk was read once. The body comes on screen with its parts
    // already shown or hidden, so that none is laid out only to be hidden.
    if (diskRead_)
        renderParts();
    if (parentWidget() && isVisibleTo(parentWidget()) != diskRead_)
        setVisible(diskRead_);
}

void StageBodyView::fillBanner() {
    auto* bannerText = makePlainLabel(presenter_.bannerText(), TextStyle::callout, banner_);
    applySecondaryStyle(bannerText);
    homebrewFirst_ = makeButton(QStringLiteral("Install Homebrew first"), ButtonRole::prominent,
                                QStringLiteral("stage-install-homebrew-first"), banner_);
    banner_->layout()->addWidget(bannerText);
    banner_->layout()->addWidget(homebrewFirst_);
    connect(homebrewFirst_, &QPushButton::clicked, this,
            [this] { presenter_.installHomebrewFirst(); });
}

void StageBodyView::renderParts() {
    const bool canAct = presenter_.canAct();
    const bool banner = presenter_.showsBanner();
    if (banner && !homebrewFirst_)
        fillBanner();
    banner_->setVisible(banner);
    if (homebrewFirst_) {
        homebrewFirst_->setVisible(banner && presenter_.canInstallHomebrew());
        homebrewFirst_->setEnabled(canAct);
    }
    skip_->setEnabled(canAct);
    busy_->setVisible(model_->isRefreshing());

    const auto fixes = presenter_.fixes();
    const bool plainFixes = !banner && !section_;
    fixList_->setVisible(plainFixes);
    if (plainFixes)
        renderFixRows(fixes, canAct);
    if (section_) {
        const bool shown = presenter_.showsSection();
        section_->setVisible(shown);
        // Seeding needs the stage's fixes, which need the profile and the probes.
        const bool ready = model_->profile() && model_->probes();
        if (shown && ready && !sectionAppeared_) {
            sectionAppeared_ = true;
            section_->appeared(fixes);
        }
        if (shown)
            section_->render(fixes, canAct);
    }
}

void StageBodyView::renderFixRows(const QList<SetupRemediation>& fixes, bool canAct) {
    const auto rows = presenter_.fixRows(fixes);
    QSet<QString> ids;
    for (const auto& row : rows)
        ids.insert(row.id);
    // Rows of fixes no longer offered go; a row may be the sender of the click that got
    // here, so it is deleted later.
    for (auto it = fixRows_.begin(); it != fixRows_.end();) {
        if (ids.contains(it.key())) {
            ++it;
            continue;
        }
        fixLayout_->removeWidget(*it);
        (*it)->hide();
        (*it)->deleteLater();
        it = fixRows_.erase(it);
    }
    for (int i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        QWidget* widget = fixRows_.value(row.id);
        if (!widget) {
            widget = new QWidget(fixList_);
            stack(widget, 6);
            auto* button = makeButton(row.title, ButtonRole::prominent,
                                      QStringLiteral("stage-fix-") + row.id, widget);
            // Product copy: a path between backticks shows as code.
            auto* caption =
                makeMarkdownLabel(QString(), context_.urlOpener, TextStyle::footnote, widget);
            caption->setObjectName(QStringLiteral("stage-fix-caption"));
            applySecondaryStyle(caption);
            widget->layout()->addWidget(button);
            widget->layout()->addWidget(caption);
            const QString id = row.id;
            connect(button, &QPushButton::clicked, this, [this, id] { presenter_.installFix(id); });
            fixRows_.insert(row.id, widget);
        }
        if (fixLayout_->indexOf(widget) != i) {
            fixLayout_->removeWidget(widget);
            fixLayout_->insertWidget(i, widget);
        }
        auto* button = widget->findChild<QPushButton*>();
        button->setText(row.title);
        button->setEnabled(canAct);
        // The first fix is the page's default; the others are offered beside it.
        setDrawnAsDefault(button, i == 0);
        auto* caption = widget->findChild<QLabel*>(QStringLiteral("stage-fix-caption"));
        if (caption->property("markdown").toString() != row.caption) {
            caption->setProperty("markdown", row.caption);
            showMarkdown(caption, row.caption);
        }
        caption->setVisible(!row.caption.isEmpty());
    }
}

} // namespace tovr
