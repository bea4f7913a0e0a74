/*
 * Shows the Git identity part of a stage. It has name and e-mail fields, or a note when they are
 * hidden, a Homebrew note, a set-up button, an "Install Homebrew first" button and a GitHub
 * account link. The GitSection holds the typed values and decides what shows. Each edit is written
 * into the section, and `renderState` then redraws every widget from the section. `render` only
 * records `canAct` before redrawing. The buttons call the section directly, and the link goes
 * through the URL opener, if one was given.
 */
#include "workflow/views/stages/GitSectionView.h"

#include "platform/URLOpening.h"
#include "ui/views/Typography.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovr {

namespace {

// Caps the width of both identity fields.
constexpr int kFieldMaxWidth = 360;

// `name` is what a screen reader hears; the placeholder, an example, is its description.
QLineEdit* makeField(const QString& name, const QString& placeholder, const QString& objectName,
                     const QString& text, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    applyPlaceholderStyle(field);
    applyFieldStyle(field);
    field->setAccessibleName(name);
    field->setMaximumWidth(kFieldMaxWidth);
    // Filled from the user's Git settings, a long name shows from its start.
    stagerows::setTextQuietly(field, text);
    return field;
}

} // namespace

GitSectionView::GitSectionView(GitSection section, std::shared_ptr<URLOpening> urlOpener,
                               QWidget* parent)
    : StageSectionView(parent), section_(std::move(section)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // Name and e-mail share one container, so a single `setVisible` hides or shows both.
    fields_ = new QWidget(this);
    auto* fieldsLayout = new QVBoxLayout(fields_);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->setSpacing(10);
    name_ = makeField(QStringLiteral("Git name"), QStringLiteral("Your name"),
                      QStringLiteral("git-name"), section_.typedName(), fields_);
    email_ = makeField(QStringLiteral("Git email"), QStringLiteral("you@example.com"),
                       QStringLiteral("git-email"), section_.typedEmail(), fields_);
    fieldsLayout->addWidget(name_);
    fieldsLayout->addWidget(email_);
    layout->addWidget(fields_);

    note_ = makePlainLabel(section_.identityNote(), TextStyle::footnote, this);
    applySecondaryStyle(note_);
    layout->addWidget(note_);
    // Starts empty. `renderState` fills it and shows it only when the section's Homebrew note is
    // non-empty.
    homebrewNote_ = makePlainLabel(QString(), TextStyle::callout, this);
    homebrewNote_->setObjectName(QStringLiteral("git-homebrew-missing"));
    applySecondaryStyle(homebrewNote_);
    layout->addWidget(homebrewNote_);

    setUp_ = makeButton(section_.buttonTitle(), ButtonRole::prominent, QStringLiteral("setup-git"),
                        this);
    layout->addWidget(setUp_);
    homebrewFirst_ = makeButton(QStringLiteral("Install Homebrew first"), ButtonRole::bordered,
                                QStringLiteral("git-install-homebrew-first"), this);
    layout->addWidget(homebrewFirst_);
    layout->addSpacing(2);
    auto* account = makeButton(QString::fromUtf8("Create a GitHub account →"), ButtonRole::link,
                               QStringLiteral("git-create-account"), this);
    applyTextStyle(account, TextStyle::footnote);
    layout->addWidget(account);

    // The text goes to the section first. `renderState` then writes the section's typed name back
    // into the field, so the field ends up showing what the section holds.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        section_.setName(text);
        renderState();
    });
    connect(email_, &QLineEdit::textChanged, this, [this](const QString& text) {
        section_.setEmail(text);
        renderState();
    });
    connect(setUp_, &QPushButton::clicked, this, [this] { section_.setUp(); });
    connect(homebrewFirst_, &QPushButton::clicked, this,
            [this] { section_.installHomebrewFirst(); });
    // The opener is captured by shared pointer. With a null opener the link does nothing.
    connect(account, &QPushButton::clicked, this, [urlOpener] {
        if (urlOpener)
            urlOpener->open(GitSection::accountURL());
    });
}

// The fixes are unused here, and only `canAct` affects the view.
void GitSectionView::render(const QList<SetupRemediation>&, bool canAct) {
    canAct_ = canAct;
    renderState();
}

void GitSectionView::renderState() {
    stagerows::setTextQuietly(name_, section_.typedName());
    stagerows::setTextQuietly(email_, section_.typedEmail());
    // Exactly one of the fields and the identity note is visible at a time.
    const bool showsFields = section_.showsFields();
    fields_->setVisible(showsFields);
    note_->setText(section_.identityNote());
    note_->setVisible(!showsFields);
    const QString homebrewNote = section_.homebrewNote();
    stagerows::setTextQuietly(homebrewNote_, homebrewNote);
    homebrewNote_->setVisible(!homebrewNote.isEmpty());
    // The title is read again on each render, since the section decides it.
    setUp_->setText(section_.buttonTitle());
    // Waiting for Homebrew with the identity set, nothing here can act.
    setUp_->setVisible(showsFields || !section_.waitsForHomebrew());
    // Example: fields hidden and waiting for Homebrew hides the button. With the fields shown, it
    // stays visible but is enabled only when `canAct_` and `canSetUp()` both hold.
    setUp_->setEnabled(canAct_ && section_.canSetUp());
    homebrewFirst_->setVisible(section_.offersHomebrewFirst());
    // The section decides whether this button is visible, but only `canAct_` decides whether it is
    // enabled.
    homebrewFirst_->setEnabled(canAct_);
}

} // namespace tovr
