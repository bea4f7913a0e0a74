#include "support/ui/AccessibilityCheck.h"

#include "support/ui/ContrastCheck.h"
#include "support/ui/Screenshots.h"
#include "ui/views/AccessibleText.h"
#include "ui/views/LiveLogView.h"
#include "ui/views/Typography.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>

namespace tovr::test {

namespace {

QString plainText(const QLabel* label) {
    if (label->textFormat() == Qt::PlainText ||
        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

QString normalized(QString text) {
    text.remove(QLatin1Char('&'));
    return text.simplified().toCaseFolded();
}

// The words a control shows, if any.
QString visibleWords(const QWidget* widget) {
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return plainText(label);
    return {};
}

bool isShown(const QWidget* widget, const QWidget* root) {
    return widget->isVisibleTo(root) && widget->isVisible() && !widget->visibleRegion().isEmpty();
}

bool isField(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget);
}

QString placeholderOf(const QWidget* widget) {
    if (auto* field = qobject_cast<const QLineEdit*>(widget))
        return field->placeholderText();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return edit->placeholderText();
    if (auto* edit = qobject_cast<const QTextEdit*>(widget))
        return edit->placeholderText();
    return {};
}

void checkName(QWidget* widget, QStringList& findings) {
    if (!(widget->focusPolicy() & Qt::TabFocus))
        return;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    const QString name = face ? face->text(QAccessible::Name) : QString();
    const QString words = normalized(visibleWords(widget));
    const QString heard = normalized(name);
    static const QRegularExpression identifier(QStringLiteral("^[a-z0-9]+([-_.][a-z0-9]+)+$"));
    if (heard.isEmpty()) {
        if (!isField(widget)) // said of every field, focusable or not
            findings << describe(widget) + QStringLiteral(": no accessible name");
    } else if (!words.isEmpty() && !heard.contains(words) && !words.contains(heard))
        findings << describe(widget) +
                        QStringLiteral(": accessible name “%1” is not its visible words").arg(name);
    else if (name == widget->objectName() || identifier.match(name).hasMatch())
        findings << describe(widget) +
                        QStringLiteral(": accessible name “%1” is an identifier").arg(name);
}

// A name that speaks a glyph which only decorates what is shown ("‹", "→", "✓", a
// button's trailing "…").
std::optional<QString> glyphFault(const QString& name, bool acts) {
    static const QRegularExpression decorative(QStringLiteral("[‹›←→✓✗✔✕]"));
    if (const auto glyph = decorative.match(name); glyph.hasMatch())
        return QStringLiteral("accessible name “%1” speaks the glyph “%2”")
            .arg(name, glyph.captured());
    if (acts && name.trimmed().endsWith(QChar(0x2026)))
        return QStringLiteral("accessible name “%1” speaks its trailing “…”").arg(name);
    return std::nullopt;
}

// The role a screen reader announces: a semibold title is a heading, a control that opens a
// web page (it shows the pointing hand) a link. A busy indicator stands beside what it is
// about, not across the window, and a check box is no wider than its words (its focus ring
// hugs them).
void checkRole(QWidget* widget, QAccessibleInterface* face, QStringList& findings) {
    const QAccessible::Role role = face ? face->role() : QAccessible::NoRole;
    auto* label = qobject_cast<QLabel*>(widget);
    if (label && !label->text().trimmed().isEmpty() && label->accessibleName().isEmpty() &&
        label->font().weight() >= QFont::DemiBold && role != QAccessible::Heading)
        findings << describe(widget) + QStringLiteral(": a title, not heard as a heading");
    if (qobject_cast<QPushButton*>(widget) && widget->cursor().shape() == Qt::PointingHandCursor &&
        role != QAccessible::Link)
        findings << describe(widget) + QStringLiteral(": opens a page, not heard as a link");
    if (auto* bar = qobject_cast<QProgressBar*>(widget);
        bar && bar->maximum() == 0 && bar->width() > bar->window()->width() / 2)
        findings << describe(widget) +
                        QStringLiteral(": a busy indicator across the window, not a small one");
    if (auto* box = qobject_cast<QCheckBox*>(widget);
        box && box->width() > box->sizeHint().width() + 8)
        findings << describe(widget) +
                        QStringLiteral(": %1 px wide, its focus ring far wider than its words")
                            .arg(box->width());
}

// A sheet's window is named by its title, the first heading in it.
void checkSheetName(QWidget* root, QStringList& findings) {
    if (!qobject_cast<QDialog*>(root))
        return;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(root);
    const QString name = face ? face->text(QAccessible::Name) : QString();
    QString title;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(label);
        if (heard && heard->role() == QAccessible::Heading && label->isVisibleTo(root)) {
            title = heard->text(QAccessible::Name);
            break;
        }
    }
    if (name.trimmed().isEmpty())
        findings << describe(root) + QStringLiteral(": a sheet whose window has no name");
    else if (!title.isEmpty() && normalized(name) != normalized(title))
        findings << describe(root) + QStringLiteral(": a sheet named “%1”, not by its title “%2”")
                                         .arg(name, title);
}

// What a screen reader hears of every text, image, field, log and progress indicator on
// show: a name in words (a field's from its label, never from a placeholder that no label
// on `labels` shows), and a label that does not claim a focus Tab never gives it.
void checkHeard(QWidget* widget, const QStringList& labels, QStringList& findings) {
    auto* label = qobject_cast<QLabel*>(widget);
    const bool field = isField(widget);
    const bool indicator = qobject_cast<QProgressBar*>(widget) != nullptr;
    const bool acts = qobject_cast<QAbstractButton*>(widget) != nullptr;
    if (!label && !field && !indicator && !acts)
        return;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    const QString name = face ? face->text(QAccessible::Name) : QString();
    checkRole(widget, face, findings);
    if (label) {
        if (label->text().isEmpty() && !label->pixmap().isNull() && name.trimmed().isEmpty())
            findings << describe(widget) + QStringLiteral(": an image without a name");
        static const QRegularExpression words(QStringLiteral("[\\p{L}\\p{N}]"));
        if (!name.trimmed().isEmpty() && !name.contains(words))
            findings << describe(widget) +
                            QStringLiteral(": heard as the lone glyph “%1”").arg(name.trimmed());
        if (face && face->state().focusable && !(widget->focusPolicy() & Qt::TabFocus))
            findings << describe(widget) +
                            QStringLiteral(": says it is focusable, but Tab never stops on it");
    } else if (field || indicator) {
        const QString placeholder = placeholderOf(widget);
        if (name.trimmed().isEmpty())
            findings << describe(widget) +
                            (field ? QStringLiteral(": no accessible name (a field)")
                                   : QStringLiteral(": no accessible name (an indicator)"));
        else if (!placeholder.isEmpty() && name == placeholder && !labels.contains(name))
            findings << describe(widget) +
                            QStringLiteral(": named by its placeholder “%1”").arg(placeholder);
    }
    if (const auto fault = glyphFault(name, acts))
        findings << describe(widget) + QStringLiteral(": ") + *fault;
}

// Nothing runs past the side of what shows it: a row too wide for its page is cut off there,
// out of sight and out of reach.
void checkWithinSides(QWidget* widget, QStringList& findings) {
    if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QLabel*>(widget) &&
        !isField(widget))
        return;
    const QRect seen = widget->visibleRegion().boundingRect();
    if (seen.left() > 0 || seen.right() < widget->width() - 1)
        findings << describe(widget) + QStringLiteral(": cut off at the side");
}

// Return presses the one button drawn as the default, unless the page marks it as one Return
// never presses, and no other button is drawn so.
void checkDefaultButton(QWidget* root, const QList<QWidget*>& shown, QStringList& findings) {
    QStringList drawn;
    QPushButton* drawnDefault = nullptr;
    for (QWidget* widget : shown)
        if (auto* button = qobject_cast<QPushButton*>(widget); isDrawnAsDefault(button)) {
            drawn << describe(button);
            drawnDefault = button;
        }
    if (drawn.size() > 1)
        findings << QStringLiteral("%1 buttons drawn as the default: %2")
                        .arg(drawn.size())
                        .arg(drawn.join(QStringLiteral(", ")));
    QPushButton* pressed = findDefaultButton(root);
    if (auto* sheet = qobject_cast<QDialog*>(root))
        for (auto* button : sheet->findChildren<QPushButton*>())
            if (button->isDefault() && button->isVisible())
                pressed = button;
    if (pressed && !isDrawnAsDefault(pressed))
        findings << describe(pressed) + QStringLiteral(": Return presses it, not drawn as default");
    else if (drawn.size() == 1 && drawnDefault->isEnabled() && pressed != drawnDefault &&
             !isMarkedNotDefault(drawnDefault))
        findings << describe(drawnDefault) +
                        QStringLiteral(": drawn as default, Return does not press it");
}

// A sheet whose run has ended (its log shows, no busy indicator does) says how it ended: a
// sentence above its buttons that the sheet's window speaks as its status.
void checkOutcomeSaid(QWidget* root, const QList<QWidget*>& shown, QStringList& findings) {
    const auto isBusy = [](QWidget* w) {
        auto* bar = qobject_cast<QProgressBar*>(w);
        return bar && bar->maximum() == 0;
    };
    const auto isLog = [](QWidget* w) { return qobject_cast<LiveLogView*>(w) != nullptr; };
    if (!qobject_cast<QDialog*>(root) || std::none_of(shown.begin(), shown.end(), isLog) ||
        std::any_of(shown.begin(), shown.end(), isBusy))
        return;
    // Said by the sheet, or with the button the focus lands on, or (a run over before the
    // sheet took the focus) among the sheet's lines, as its outcome.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(root);
    QString status = normalized(face ? face->text(QAccessible::Description) : QString());
    for (QWidget* widget : shown)
        if (auto* button = qobject_cast<QPushButton*>(widget);
            status.isEmpty() && button && button->isDefault())
            status = normalized(button->accessibleDescription());
    for (QWidget* widget : shown)
        if (auto* label = qobject_cast<QLabel*>(widget);
            status.isEmpty() && label && label->objectName().endsWith(QStringLiteral("-outcome")))
            status = normalized(plainText(label));
    int buttonsTop = root->height();
    for (QWidget* widget : shown)
        if (qobject_cast<QPushButton*>(widget))
            buttonsTop = std::min(buttonsTop, widget->mapTo(root, QPoint()).y());
    for (QWidget* widget : shown)
        if (auto* label = qobject_cast<QLabel*>(widget);
            label && !status.isEmpty() && normalized(plainText(label)) == status &&
            label->mapTo(root, QPoint(0, label->height())).y() <= buttonsTop)
            return;
    findings << describe(root) +
                    QStringLiteral(": a finished sheet, its status “%1” not said above its buttons")
                        .arg(status);
}

// Framed push buttons of one screen stand in one height, as a Mac's controls of one size do.
void checkOneButtonHeight(const QList<QWidget*>& shown, QStringList& findings) {
    QMap<int, QString> byHeight;
    for (QWidget* widget : shown)
        if (auto* button = qobject_cast<QPushButton*>(widget);
            button && !button->isFlat() && !button->isCheckable())
            byHeight.insert(button->height(), describe(button));
    if (byHeight.size() > 1)
        findings << QStringLiteral("push buttons in %1 heights: ").arg(byHeight.size()) +
                        QStringList(byHeight.begin(), byHeight.end()).join(QStringLiteral(", "));
}

// The application's window is a frame; nothing inside it is heard as another frame. The page
// on show is a panel named by its title, which a screen reader says as the focus enters it; it
// skips a bare client area.
void checkFrames(QWidget* root, const QList<QWidget*>& shown, QStringList& findings) {
    const auto roleOf = [](QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face ? face->role() : QAccessible::NoRole;
    };
    if (root->inherits("tovr::TOVRRootView") && roleOf(root) != QAccessible::Window)
        findings << describe(root) + QStringLiteral(": a window not heard as a frame");
    for (QWidget* widget : shown)
        if (const auto role = roleOf(widget);
            role == QAccessible::Border || (role == QAccessible::Window && widget != root))
            findings << describe(widget) + QStringLiteral(": heard as a frame inside the window");
        else if (role == QAccessible::LayeredPane)
            findings << describe(widget) + QStringLiteral(": heard by its role alone");
    // A page is often covered whole by what it holds, so it is found among every widget.
    for (QWidget* page : root->findChildren<QWidget*>()) {
        const QList<QWidget*> inside = page->findChildren<QWidget*>();
        if (!page->property(kPageProperty).toBool() || !page->isVisible() ||
            page->window() != root->window() ||
            std::any_of(inside.cbegin(), inside.cend(), [](QWidget* inner) {
                return inner->property(kPageProperty).toBool() && inner->isVisible();
            }))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(page);
        if (roleOf(page) != QAccessible::Pane || face->text(QAccessible::Name).isEmpty())
            findings << describe(page) + QStringLiteral(": a page not heard as a named panel");
    }
    // A screen reader reads the page's labels that relate to nothing with the page: a caption
    // a control is heard with must relate to it, or it is said twice.
    for (QWidget* widget : shown) {
        auto* label = qobject_cast<QLabel*>(widget);
        QAccessibleInterface* face = label ? QAccessible::queryAccessibleInterface(label) : nullptr;
        const QString text = label ? label->text().simplified() : QString();
        if (!face || text.count(u' ') < 2 || !face->relations().isEmpty())
            continue;
        for (QWidget* control : shown)
            if (control != label && control->focusPolicy() != Qt::NoFocus &&
                control->accessibleDescription().simplified().contains(text))
                findings << describe(label) +
                                QStringLiteral(": said with the page and again with ") +
                                describe(control);
    }
}

} // namespace

QString describe(const QWidget* widget) {
    const QString words = visibleWords(widget).simplified();
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QStringLiteral(" ") + widget->objectName();
    if (!words.isEmpty())
        name += QStringLiteral(" “%1”").arg(words.left(60));
    return name;
}

QStringList accessibilityFindings(QWidget* root) {
    QStringList findings;
    if (!root)
        return findings;
    QImage image(root->size(), QImage::Format_RGB32);
    image.fill(root->palette().color(QPalette::Window));
    {
        QPainter painter(&image);
        root->render(&painter);
    }
    QList<QWidget*> shown;
    QStringList labels;
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (isShown(widget, root) && widget->window() == root->window()) {
            shown.append(widget);
            if (auto* label = qobject_cast<QLabel*>(widget))
                labels.append(plainText(label));
        }
    for (QWidget* widget : shown) {
        checkName(widget, findings);
        checkHeard(widget, labels, findings);
        checkContrast(widget, root, image, findings);
        checkWithinSides(widget, findings);
    }
    checkSheetName(root, findings);
    checkDefaultButton(root, shown, findings);
    checkOutcomeSaid(root, shown, findings);
    checkOneButtonHeight(shown, findings);
    checkFrames(root, shown, findings);
    return findings;
}

QStringList pageChangeFindings(const QStringList& lines, const QStringList& pressed,
                               const std::optional<QString>& heading) {
    QStringList findings;
    const auto onPressed = [&](const QString& line) {
        const QString control = line.section(u' ', 1, 1);
        return std::any_of(pressed.cbegin(), pressed.cend(),
                           [&](const QString& name) { return control.startsWith(name); });
    };
    int pages = 0;
    int focuses = 0; // since the last page told
    QString lastPage;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("page "))) {
            const QStringList said = line.mid(6, line.size() - 7).split(QStringLiteral(" | "));
            if (said.size() > 1 && said[0] == said[1])
                findings << QStringLiteral("the page's name told twice: ") + line;
            ++pages;
            focuses = 0;
            lastPage = line;
        } else if (line.startsWith(QStringLiteral("focus ")) && (heading || !onPressed(line))) {
            if (pages == 0 && heading)
                findings << QStringLiteral("a focus before the page was told: ") + line;
            else if (!heading)
                findings << QStringLiteral("the focus passed elsewhere on the page: ") + line;
            else if (++focuses > 1)
                findings << QStringLiteral("another focus on the same page: ") + line;
        }
    }
    if (!heading) {
        if (pages > 0)
            findings << QStringLiteral("a page told where none came: ") + lastPage;
    } else if (pages == 0) {
        findings << QStringLiteral("no page told");
    } else if (focuses == 0) {
        findings << QStringLiteral("no focus after the page was told");
    }
    if (pages > 0 && heading && !heading->isEmpty() && !lastPage.contains(heading->simplified()))
        findings
            << QStringLiteral("the page told without its title “%1”: %2").arg(*heading, lastPage);
    if (!findings.isEmpty())
        findings << QStringLiteral("heard: ") + lines.join(QStringLiteral(" / "));
    return findings;
}

void checkAccessibility(QWidget* root, const QString& screen) {
    if (!root)
        return;
    // A sheet's window behind it too: inert, but as readable as before.
    QWidget* behind = qobject_cast<QDialog*>(root) && root->parentWidget()
                          ? root->parentWidget()->window()
                          : nullptr;
    auto report = [&](const QString& palette) {
        for (const QString& finding : accessibilityFindings(root))
            ADD_FAILURE() << screen.toStdString() << " (" << palette.toStdString()
                          << " palette): " << finding.toStdString();
        if (behind)
            for (const QString& finding : accessibilityFindings(behind))
                ADD_FAILURE() << screen.toStdString() << ", the window behind it ("
                              << palette.toStdString() << " palette): " << finding.toStdString();
    };
    report(QStringLiteral("light"));
    withDarkPalette([&] { report(QStringLiteral("dark")); });
}

} // namespace tovr::test
