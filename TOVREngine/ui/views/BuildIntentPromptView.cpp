/*
 * Builds a card that asks whether the user wants to build software on this Mac, with a line of
 * explanation and a bordered button whose click is forwarded to the view's seeRecommendations
 * member.
 */
#include "ui/views/BuildIntentPromptView.h"
#include "ui/views/AccessibleText.h"

#include "ui/views/Typography.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovr {

BuildIntentPromptView::BuildIntentPromptView(QWidget* parent) : QFrame(parent) {
    useAccessibleRoles(); // a panel, not a frame
    setObjectName(QStringLiteral("completion-build-intent-prompt"));
    setAccessibleName(QStringLiteral("Want to build software on this Mac?")); // its question
    applySurface(this, Surface::card);
    // With the Maximum vertical policy the card never grows taller than its hint, so extra height
    // in the parent layout goes elsewhere.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(8);
    stack->addWidget(makeHeadingLabel(QStringLiteral("Want to build software on this Mac?"),
                                      TextStyle::headline, this));
    auto* line = makePlainLabel(QStringLiteral("Whether starting out or setting up a new Mac, "
                                               "we'll check if you have everything you need."),
                                TextStyle::subheadline, this);
    applySecondaryStyle(line);
    stack->addWidget(line);
    auto* button = makeButton(QStringLiteral("See recommendations →"), ButtonRole::bordered,
                              QStringLiteral("completion-build-intent-optin"), this);
    connect(button, &QPushButton::clicked, this, &BuildIntentPromptView::seeRecommendations);
    // Aligned left, the button keeps its hinted width rather than stretching across the card.
    stack->addWidget(button, 0, Qt::AlignLeft);
}

} // namespace tovr
