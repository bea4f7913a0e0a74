/*
 * Builds one window whose controls each trip, or pass, a single accessibility rule, then runs
 * accessibilityFindings once. The test expects exactly nine findings and matches each one by its
 * control's text or object name and the problem's wording. Adding a control, or changing a
 * message's words, therefore changes what the test expects.
 */
#include "support/ui/AccessibilityCheck.h"
#include "support/ui/WidgetDriver.h"

#include "ui/views/Typography.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tovr;
using namespace tovr::test;

// The check finds grey text that is too faint, a bare field, a log and an image without a
// name, a field named by its placeholder, a name that is an identifier or speaks a glyph,
// and a label that claims a focus; the secondary style and the placeholder style pass it.
TEST(AccessibilityCheck, FindsFaintTextAndMissingOrIdentifierNames) {
    QWidget window;
    QPalette palette = window.palette();
    // The background is set explicitly, so the contrast finding reports a known pair of colours.
    palette.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    window.setPalette(palette);
    auto* stack = new QVBoxLayout(&window);
    auto* faint = new QLabel("Faint words", &window);
    QPalette grey = faint->palette();
    // The faint pair #7f7f7f on #efefef appears in the finding in lowercase hex.
    grey.setColor(QPalette::WindowText, QColor(0x7F, 0x7F, 0x7F));
    faint->setPalette(grey);
    stack->addWidget(faint);
    auto* secondary = makePlainLabel("Secondary words", TextStyle::body, &window);
    // The secondary style is grey as well but must raise no finding, since the count of nine
    // leaves no room for one.
    applySecondaryStyle(secondary);
    stack->addWidget(secondary);
    auto* field = new QLineEdit(&window);
    field->setObjectName("bare-field");
    stack->addWidget(field);
    auto* hinted = new QLineEdit(&window);
    hinted->setPlaceholderText("Your name");
    // With a placeholder and a separate name, neither the missing-name rule nor the placeholder
    // rule applies.
    hinted->setAccessibleName("Name");
    applyPlaceholderStyle(hinted);
    stack->addWidget(hinted);
    auto* go = makeButton("Go", ButtonRole::bordered, "go-button", &window);
    // A name equal to the object name is what the identifier rule matches.
    go->setAccessibleName("go-button");
    stack->addWidget(go);
    auto* email = new QLineEdit(&window);
    email->setObjectName("email-field");
    email->setPlaceholderText("you@example.com");
    // A name equal to the placeholder raises the placeholder finding.
    email->setAccessibleName("you@example.com");
    applyPlaceholderStyle(email);
    stack->addWidget(email);
    auto* log = new QPlainTextEdit("one line", &window);
    log->setObjectName("bare-log");
    log->setReadOnly(true);
    // Even read-only and without focus, the log is still reported for its missing name.
    log->setFocusPolicy(Qt::NoFocus);
    stack->addWidget(log);
    auto* icon = new QLabel(&window);
    icon->setObjectName("bare-icon");
    QPixmap dot(12, 12);
    dot.fill(Qt::darkGreen);
    icon->setPixmap(dot);
    stack->addWidget(icon);
    // This button gets no object name, so the glyph finding is matched by "Back". Its height
    // differs from makeButton's, which raises the two-heights finding on go-button.
    stack->addWidget(new QPushButton(QString::fromUtf8("‹ Back"), &window));
    auto* selectable = new QLabel("Selectable words", &window);
    selectable->setTextInteractionFlags(Qt::TextSelectableByMouse); // click focus
    stack->addWidget(selectable);
    window.resize(300, 420);
    window.show();
    // Lets showing and layout finish, so heights and colours are final before the check runs.
    settle();

    const QStringList findings = accessibilityFindings(&window);

    const std::string all = findings.join('\n').toStdString();
    auto found = [&](const char* control, const char* problem) {
        return std::any_of(findings.cbegin(), findings.cend(), [&](const QString& finding) {
            return finding.contains(control) && finding.contains(problem);
        });
    };
    EXPECT_EQ(findings.size(), 9) << all;
    EXPECT_TRUE(found("Faint words", "#7f7f7f on #efefef")) << all;
    EXPECT_TRUE(found("bare-field", "no accessible name")) << all;
    EXPECT_TRUE(found("go-button", "is an identifier")) << all;
    EXPECT_TRUE(found("email-field", "named by its placeholder")) << all;
    EXPECT_TRUE(found("bare-log", "no accessible name")) << all;
    EXPECT_TRUE(found("bare-icon", "an image without a name")) << all;
    EXPECT_TRUE(found("Back", "speaks the glyph")) << all;
    EXPECT_TRUE(found("Selectable words", "says it is focusable")) << all;
    EXPECT_TRUE(found("go-button", "push buttons in 2 heights")) << all; // beside a bare one
    // Measured after layout: makeButton's bordered role gives 34 pixels.
    EXPECT_EQ(go->height(), 34) << "as high as a Mac's large controls";
}
