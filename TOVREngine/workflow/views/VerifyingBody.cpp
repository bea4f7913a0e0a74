/*
 * Builds the page body shown while the setup is verified: a centred, indeterminate progress bar
 * above a secondary-styled label. Both take the verifying title from the model's spine copy, the
 * bar as its accessible name and the label as its text. With a null model, the name and the text
 * are both empty.
 */
#include "workflow/views/VerifyingBody.h"

#include "ui/views/Typography.h"
#include "workflow/SetupFlowModel.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tovr {

VerifyingBody::VerifyingBody(const ScreenContext&, SetupFlowModel* model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignCenter);

    auto* spinner = new QProgressBar(this);
    spinner->setObjectName(QStringLiteral("verifying-progress"));
    spinner->setRange(0, 0); // indeterminate
    spinner->setTextVisible(false);
    spinner->setAccessibleName(model ? model->plugins().spineCopy->verifyingTitle() : QString());
    // The fixed width stops the bar from stretching across the column, and the centre alignment
    // then places it in the middle.
    spinner->setFixedWidth(160);
    // The page's one stop: its first focus says what the wait is for.
    spinner->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);

    auto* message =
        makePlainLabel(model ? model->plugins().spineCopy->verifyingTitle() : QString());
    message->setObjectName(QStringLiteral("verifying-message"));
    message->setAlignment(Qt::AlignHCenter);
    applySecondaryStyle(message);
    layout->addWidget(message, 0, Qt::AlignHCenter);
}

} // namespace tovr
