/*
 * Builds the root welcome screen from the current product configuration. It shows a scaffold with
 * the headline, or the display name when there is none, and the explainer. Below that it puts
 * either a goal prompt whose answers go to WelcomeModel::answerGoal or one prominent button that
 * calls WelcomeModel::start. showNotice rebuilds the explainer with a notice under it and
 * announces the notice.
 */
#include "shell/views/WelcomeView.h"

#include "model/ProductConfig.h"
#include "shell/GoalPromptModel.h"
#include "shell/WelcomeModel.h"
#include "shell/views/GoalPromptView.h"
#include "ui/MarkdownLiteral.h"
#include "ui/views/AccessibleText.h"
#include "ui/views/ScreenScaffold.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tovr {

WelcomeView::WelcomeView(const ScreenContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    const ProductConfig product = ProductConfig::current();
    // Kept so showNotice can rebuild the text from the explainer alone each time, instead of
    // appending to what is already shown.
    explainer_ = product.copy.welcomeExplainer;
    auto* scaffold = scaffold_ = new ScreenScaffold(
        {product.copy.welcomeHeadline.value_or(product.displayName), TextStyle::largeTitle,
         explainer_, std::nullopt, std::nullopt, std::nullopt},
        context_.urlOpener, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    if (product.goalPrompt) {
        auto* model = new GoalPromptModel(
            *product.goalPrompt,
            [navigation = context_.navigation](const QString& key) {
                // The navigation is captured by value; an answer is ignored when it is null.
                if (navigation)
                    WelcomeModel::answerGoal(*navigation, key);
            },
            this);
        scaffold->setContent(new GoalPromptView(model));
        // With a goal prompt there is no start button: the prompt takes its place.
        return;
    }
    auto* content = new QWidget;
    auto* row = new QVBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    auto* button = makeButton(product.copy.primaryCTA, ButtonRole::prominent,
                              QStringLiteral("welcome-diagnose-button"), content);
    connect(button, &QPushButton::clicked, this, [this] {
        if (context_.navigation)
            WelcomeModel::start(*context_.navigation);
    });
    row->addWidget(button, 0, Qt::AlignLeft);
    scaffold->setContent(content);
}

void WelcomeView::showNotice(const QString& sentence) {
    // The root view passes the consent notice on every model change; returning on an unchanged
    // sentence avoids rewriting the explainer and announcing it again.
    if (sentence == notice_)
        return;
    notice_ = sentence;
    const QString shown = markdownLiteral(sentence);
    // Explainer "A" with notice "B" gives "A\n\nB"; when either is empty no blank line is added,
    // and an empty notice restores the explainer alone.
    scaffold_->setExplainer(explainer_.isEmpty() || shown.isEmpty()
                                ? explainer_ + shown
                                : explainer_ + QStringLiteral("\n\n") + shown);
    // Only a non-empty notice is announced; clearing it stays silent.
    if (!sentence.isEmpty())
        announceText(scaffold_, sentence);
}

} // namespace tovr
