#include "shell/views/TOVRRootView.h"

#include "diagnosis/views/DiagnoseView.h"
#include "model/ProductConfig.h"
#include "shell/RootModel.h"
#include "shell/views/ConsentView.h"
#include "shell/views/NavigationHost.h"
#include "shell/views/NextStepView.h"
#include "shell/views/OfferScreenView.h"
#include "shell/views/StagedAuditFlowView.h"
#include "shell/views/WelcomeView.h"
#include "ui/views/AccessibleText.h"
#include "ui/views/ClickGuard.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/LabelSelection.h"
#include "ui/views/ScreenFit.h"
#include "ui/views/ScreenScaffold.h"
#include "ui/views/Typography.h"
#include "workflow/views/SetupWorkflowView.h"

#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>

namespace tovr {

TOVRRootView::TOVRRootView(const ScreenContext& base, QWidget* parent)
    : QWidget(parent), navigation_(new AppNavigation(this)), profile_(new SystemProfileState(this)),
      context_(base) {
    markAsWindow(this);
    context_.navigation = navigation_;
    context_.profile = profile_;
    context_.locations = new ToolLocationsState(this);
    // Text copied from a page goes where the window's copies go: the demo Mac's changes nothing.
    copyLabelsTo(this, context_.clipboard);
    model_ = new RootModel(context_, this);
    new ScreenFit(this, kLeastWindowSize);

    gate_ = new QStackedLayout(this);
    gate_->setContentsMargins(0, 0, 0, 0);

    // Return presses the page's default button, only while it is visible and enabled. A
    // focused control that acts on Return itself (a link, a text editor) claims the key first,
    // and the shortcut then does not fire.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false); // a held key presses once
        connect(shortcut, &QShortcut::activated, this, &TOVRRootView::pressDefaultButton);
    }
    connect(model_, &RootModel::changed, this, &TOVRRootView::showGate);
    showGate();
}

void TOVRRootView::showGate() {
    if (!model_->hasConsented()) {
        if (!consent_) {
            consent_ = new ConsentView(context_, [model = QPointer<RootModel>(model_)] {
                if (model)
                    model->acceptConsent();
            });
            // The stack shows a page as it takes it, which lays it out at the page's size:
            // the window's, so that it is laid out once.
            consent_->resize(size());
            gate_->addWidget(consent_);
        }
        markAsPage(consent_, QString());
        gate_->setCurrentWidget(consent_);
        focusFirstControl(consent_);
        return;
    }
    if (host_) {
        if (welcome_)
            welcome_->showNotice(model_->consentNotice());
        return;
    }
    welcome_ = new WelcomeView(context_);
    welcome_->showNotice(model_->consentNotice());
    host_ = new NavigationHost(context_, welcome_,
                               [this](const Screen& screen) { return destination(screen); });
    host_->resize(size());
    gate_->addWidget(host_);
    // From consent to welcome in one move, not through the controls consent leaves behind.
    showPageFocusingOnce(gate_, host_);
    guardAgainstSecondClick(host_);
    focusFirstControl(host_->currentScreen());
    if (consent_) {
        // Replaced from inside its own button's signal: deleted later, never here.
        gate_->removeWidget(consent_);
        consent_->deleteLater();
    }
    model_->startupTask();
}

QWidget* TOVRRootView::destination(const Screen& screen) {
    if (screen.as<Screen::Diagnose>())
        return new DiagnoseView(context_);
    if (screen.as<Screen::SetupWorkflow>())
        return new SetupWorkflowView(context_);
    if (screen.as<Screen::NextStep>()) {
        // A product without the question shows an empty page with its back control.
        const auto prompt = ProductConfig::current().nextStepPrompt;
        return prompt ? new NextStepView(context_, *prompt) : nullptr;
    }
    if (const auto* audit = screen.as<Screen::Audit>())
        return new StagedAuditFlowView(context_, audit->context);
    if (const auto* offer = screen.as<Screen::ContentOffer>())
        return makeContentOfferView(context_, offer->offerID);
    if (screen.as<Screen::GuidedHelpOffer>())
        return makeGuidedHelpOfferView(context_);
    if (screen.as<Screen::AICodingOffer>())
        return makeAICodingInterestView(context_);
    return nullptr;
}

bool TOVRRootView::focusNextPrevChild(bool next) {
    return moveFocusInReadingOrder(this, next) || QWidget::focusNextPrevChild(next);
}

void TOVRRootView::pressDefaultButton() {
    QWidget* page = host_ ? host_->currentScreen() : consent_.data();
    if (!page || !page->isVisible())
        return;
    QPushButton* button = findDefaultButton(page);
    if (button && !isGuardedAgainstSecondClick(button))
        button->click();
}

} // namespace tovr
