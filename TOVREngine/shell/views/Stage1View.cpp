/*
 * Renders the foundations audit stage. The four finding blocks are built once, and render() shows
 * those that Stage1Foundations::blocks picks for the stage's profile. Buttons are wired through
 * forward(), which also records them so render can disable them all while the stage is busy.
 * render runs on each changed signal from the stage; it switches blocks, the default button and
 * the busy indicator, and opens the remediation dialog once for each new request.
 */
#include "shell/views/Stage1View.h"

#include "shell/views/AuditRemediationSheet.h"
#include "ui/views/AccessibleText.h"
#include "ui/views/BusyIndicator.h"
#include "ui/views/ScreenScaffold.h"
#include "ui/views/Typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovr {

namespace {

// Returns the container and hands its layout back through the out parameter; zero margins let the
// blocks line up with the page.
QWidget* block(QWidget* parent, int spacing, QVBoxLayout** layout) {
    auto* widget = new QWidget(parent);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return widget;
}

QLabel* secondary(const QString& text, QWidget* parent) {
    auto* label = makePlainLabel(text, TextStyle::footnote, parent);
    applySecondaryStyle(label);
    return label;
}

// A finding with its mark ("✗", "→"); a screen reader hears the finding alone.
QLabel* markedLabel(const QString& text) {
    // Created without a parent; adding it to a layout reparents it.
    auto* label = makePlainLabel(text, TextStyle::callout);
    label->setAccessibleName(spokenWords(text));
    return label;
}

} // namespace

Stage1View::Stage1View(const ScreenContext& context, Stage1Foundations* stage, QWidget* parent)
    : QWidget(parent), context_(context), stage_(stage) {
    QVBoxLayout* stack = nullptr;
    // The scaffold fills stack with its content layout, using 20 points of spacing.
    auto* scaffold = fillWithScaffold(this,
                                      {QStringLiteral("System check"), TextStyle::largeTitle,
                                       QStringLiteral("Here's what we found."), std::nullopt,
                                       std::nullopt, std::nullopt},
                                      context_.urlOpener, &stack, 20);
    scaffold->setObjectName(QStringLiteral("audit-stage-foundations"));
    // Blocks are parented to the widget that holds stack.
    QWidget* content = stack->parentWidget();

    homebrewBlock_ = makeHomebrewBlock(content);
    stack->addWidget(homebrewBlock_);
    homebrewUnavailableBlock_ = makeHomebrewUnavailableBlock(content);
    stack->addWidget(homebrewUnavailableBlock_);
    toolsBlock_ = makeToolsBlock(content);
    stack->addWidget(toolsBlock_);
    macOSBlock_ = makeMacOSBlock(content);
    stack->addWidget(macOSBlock_);

    // Kept in next_ so render can move the default-button look off it while Homebrew is offered.
    auto* next = next_ = makeButton(QStringLiteral("Continue"), ButtonRole::prominent,
                                    QStringLiteral("audit-stage-skip"), content);
    forward(next, &Stage1Foundations::continueOn);
    stack->addSpacing(8);
    auto* nextRow = new QHBoxLayout;
    nextRow->addWidget(next);
    // Beside the controls while a finished install is followed by a fresh look at the Mac.
    busy_ = new BusyIndicator(QStringLiteral("Checking your Mac again…"), content);
    nextRow->addWidget(busy_);
    nextRow->addStretch(1);
    stack->addLayout(nextRow);
    connect(stage_, &AuditStage::changed, this, &Stage1View::render);
    render();
}

// A pointer to a member function lets one helper wire every button. Each button is recorded in
// buttons_ for busy-state disabling, and a click does nothing while stage_ is null.
void Stage1View::forward(QPushButton* button, void (Stage1Foundations::*action)()) {
    buttons_.append(button);
    connect(button, &QPushButton::clicked, this, [this, action] {
        if (stage_)
            (stage_->*action)();
    });
}

QWidget* Stage1View::makeHomebrewBlock(QWidget* content) {
    QVBoxLayout* layout = nullptr;
    auto* homebrew = block(content, 10, &layout);
    layout->addWidget(markedLabel(QString::fromUtf8("✗ Homebrew missing.")));
    layout->addWidget(
        secondary(QStringLiteral("We'll run the official Homebrew install script:"), homebrew));
    // The command text comes from Stage1Foundations and is shown monospaced in a framed panel on
    // the Base colour.
    auto* command = makePlainLabel(Stage1Foundations::homebrewInstallCommand(), TextStyle::caption);
    applyMonospace(command);
    command->setObjectName(QStringLiteral("audit-homebrew-command"));
    command->setWordWrap(true);
    command->setMargin(8);
    command->setAutoFillBackground(true);
    command->setBackgroundRole(QPalette::Base);
    command->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(command);
    layout->addWidget(secondary(
        QString::fromUtf8("This is the same command you'd run from Terminal — we're just running "
                          "it for you. macOS will prompt you for your password. Homebrew will "
                          "also install Xcode Command Line Tools as part of its setup if they "
                          "aren't already installed."),
        homebrew));
    auto* install = makeButton(QStringLiteral("Install Homebrew (recommended)"),
                               ButtonRole::prominent, QString(), homebrew);
    auto* later =
        makeButton(QStringLiteral("Maybe later"), ButtonRole::borderless, QString(), homebrew);
    forward(install, &Stage1Foundations::installHomebrew);
    forward(later, &Stage1Foundations::maybeLater);
    layout->addSpacing(4);
    layout->addWidget(install, 0, Qt::AlignLeft);
    layout->addWidget(later, 0, Qt::AlignLeft);
    return homebrew;
}

QWidget* Stage1View::makeHomebrewUnavailableBlock(QWidget* content) {
    QVBoxLayout* layout = nullptr;
    auto* unavailable = block(content, 8, &layout);
    layout->addWidget(
        markedLabel(QString::fromUtf8("✗ Homebrew no longer installs on Intel Macs.")));
    // Empty here; render fills it from the profile each time the block is shown.
    homebrewUnavailableNote_ =
        makeMarkdownLabel(QString(), context_.urlOpener, TextStyle::footnote, unavailable);
    homebrewUnavailableNote_->setObjectName(QStringLiteral("audit-homebrew-unavailable"));
    applySecondaryStyle(homebrewUnavailableNote_);
    layout->addWidget(homebrewUnavailableNote_);
    return unavailable;
}

QWidget* Stage1View::makeToolsBlock(QWidget* content) {
    QVBoxLayout* layout = nullptr;
    auto* tools = block(content, 8, &layout);
    layout->addWidget(markedLabel(QString::fromUtf8("✗ Xcode Command Line Tools missing.")));
    auto* toolsNote = makeMarkdownLabel(
        QString::fromUtf8("Homebrew is installed but Xcode Command Line Tools aren't — this is "
                          "unusual. Run `xcode-select --install` in Terminal, or read the "
                          "install guide."),
        context_.urlOpener, TextStyle::footnote, tools);
    applySecondaryStyle(toolsNote);
    layout->addWidget(toolsNote);
    auto* toolsArticle = makeButton(QString::fromUtf8("Read the article on Lumbrook →"),
                                    ButtonRole::link, QString(), tools);
    applyTextStyle(toolsArticle, TextStyle::footnote);
    // Also forwarded, so this link is disabled while busy like the other buttons.
    forward(toolsArticle, &Stage1Foundations::openCommandLineToolsArticle);
    layout->addWidget(toolsArticle, 0, Qt::AlignLeft);
    return tools;
}

QWidget* Stage1View::makeMacOSBlock(QWidget* content) {
    QVBoxLayout* layout = nullptr;
    auto* macOS = block(content, 8, &layout);
    layout->addWidget(markedLabel(
        QString::fromUtf8("→ Your macOS is several versions behind the current release.")));
    auto* upgrade =
        makeButton(QString::fromUtf8("How to update macOS →"), ButtonRole::link, QString(), macOS);
    applyTextStyle(upgrade, TextStyle::footnote);
    forward(upgrade, &Stage1Foundations::openMacOSUpgradeGuide);
    layout->addWidget(upgrade, 0, Qt::AlignLeft);
    return macOS;
}

void Stage1View::render() {
    if (!stage_)
        return;
    // Worked out anew from the stage's profile on each render. The tool field picks at most one of
    // the three tool blocks, and the macOS block depends only on macOSBehind.
    const auto blocks = Stage1Foundations::blocks(stage_->profile());
    homebrewBlock_->setVisible(blocks.tool == Stage1Foundations::ToolBlock::homebrew);
    const bool unavailable = blocks.tool == Stage1Foundations::ToolBlock::homebrewUnavailable;
    homebrewUnavailableBlock_->setVisible(unavailable);
    if (unavailable)
        showMarkdown(homebrewUnavailableNote_,
                     Stage1Foundations::homebrewUnavailableNote(stage_->profile()));
    // Return installs Homebrew while it is offered; "Continue" is the default only without it.
    setDrawnAsDefault(next_, blocks.tool != Stage1Foundations::ToolBlock::homebrew);
    toolsBlock_->setVisible(blocks.tool == Stage1Foundations::ToolBlock::commandLineTools);
    macOSBlock_->setVisible(blocks.macOSBehind);
    // Every forwarded button, links included, is disabled while the stage is busy.
    for (auto* button : buttons_)
        button->setEnabled(!stage_->isBusy());
    busy_->setVisible(stage_->isBusy());
    // The dialog opens when a request appears, not on every change.
    const auto request = stage_->pendingRemediation();
    // Compared with the last request seen, so a request still pending on later renders opens the
    // dialog only once. When it clears, shownRequest_ becomes empty, and an equal request later
    // opens it again.
    if (request && request != shownRequest_)
        presentAuditRemediation(this, context_, stage_);
    shownRequest_ = request;
}

} // namespace tovr
