/*
 * Builds the first-run consent page from the current product config: a title, two bulleted
 * sections, a privacy link line and a Continue button that records consent once through
 * ConsentModel.
 */
#include "shell/views/ConsentView.h"

#include "model/ProductConfig.h"
#include "shell/ConsentModel.h"
#include "ui/views/ScreenScaffold.h"
#include "ui/views/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovr {

// The link text is the host followed by the path, so the scheme, query and fragment do not show.
QString privacyLinkTitle(const QUrl& url) {
    return url.host() + url.path();
}

namespace {

// Zero margins let the section line up with the page; a heading comes first, then one label per
// bullet, and an empty list leaves the heading alone.
QWidget* makeSection(const QString& title, const QStringList& bullets, QWidget* parent) {
    auto* section = new QWidget(parent);
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(makeHeadingLabel(title, TextStyle::headline, section));
    for (const QString& bullet : bullets)
        stack->addWidget(makeBulletLabel(bullet, TextStyle::callout, section));
    return section;
}

} // namespace

ConsentView::ConsentView(const ScreenContext& context, std::function<void()> onContinue,
                         QWidget* parent)
    : QWidget(parent), context_(context), onContinue_(std::move(onContinue)) {
    // Read once here; config changes after construction do not reach this page.
    const ProductConfig product = ProductConfig::current();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = makePageScrollArea(this);
    outer->addWidget(scroll);

    auto* body = new QWidget(scroll);
    // Given to the scroll area empty, so it does not lay the page out at a width it will not
    // have when shown.
    scroll->setWidget(body);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(32, 32, 32, 32);
    stack->setSpacing(24);

    auto* title = makeHeadingLabel(QStringLiteral("Welcome to ") + product.displayName,
                                   TextStyle::largeTitle, body);
    stack->addWidget(title);

    // A nested layout, so the sections keep 16 points between them while the page uses 24.
    auto* sections = new QVBoxLayout;
    sections->setSpacing(16);
    sections->addWidget(makeSection(product.consent.whatTitle, product.consent.whatBullets, body));
    sections->addWidget(
        makeSection(product.consent.privacyTitle, product.consent.privacyBullets, body));
    stack->addLayout(sections);

    auto* privacyRow = new QHBoxLayout;
    privacyRow->setSpacing(8);
    auto* lead =
        makePlainLabel(QStringLiteral("Read the privacy details:"), TextStyle::footnote, body);
    // No wrapping, so the lead text stays on one line next to the link.
    lead->setWordWrap(false);
    applySecondaryStyle(lead);
    privacyRow->addWidget(lead);
    const QUrl privacy = product.urls.privacy;
    auto* link = makeButton(privacyLinkTitle(privacy), ButtonRole::link,
                            QStringLiteral("consent-privacy-link"), body);
    applyTextStyle(link, TextStyle::footnote);
    connect(link, &QPushButton::clicked, this, [this, privacy] {
        // Without a URL opener the link does nothing.
        if (context_.urlOpener)
            context_.urlOpener->open(privacy);
    });
    privacyRow->addWidget(link);
    privacyRow->addStretch(1);
    stack->addLayout(privacyRow);

    // The stretch pushes Continue to the bottom when the page is taller than its content.
    stack->addStretch(1);

    auto* button = makeButton(QStringLiteral("Continue"), ButtonRole::prominent,
                              QStringLiteral("consent-continue"), body);
    // Default, so Return continues.
    markDefaultButton(button);
    connect(button, &QPushButton::clicked, this, &ConsentView::accept);
    stack->addWidget(button);
}

void ConsentView::accept() {
    // The root replaces this screen at once; a second press must not store or send again.
    if (std::exchange(accepted_, true))
        return;
    // Without user defaults nothing is stored and onContinue_ is never called, yet accepted_ is
    // already set and later presses do nothing.
    if (context_.userDefaults)
        ConsentModel::accept(*context_.userDefaults, onContinue_);
}

} // namespace tovr
