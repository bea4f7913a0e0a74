/*
 * Checks that the markdown helper escapes raw text and renders only emphasis, code and https
 * links, that a screen scaffold keeps its title literal and sends its footer link to the URL
 * opener, and that labels from the markdown and plain helpers draw and measure as QLabel would.
 * The scaffold test swaps the application palette and puts the saved one back at its end, because
 * QApplication's palette reaches every widget created afterwards. Clicks and waits go through the
 * widget driver, and the opener is the fake one, which records each URL it is asked to open.
 */
#include "support/FakeDesktop.h"
#include "support/ui/WidgetDriver.h"

#include "model/ProductConfig.h"
#include "ui/views/MarkdownText.h"
#include "ui/views/PaletteStyle.h"
#include "ui/views/ScreenScaffold.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPalette>

#include <memory>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

// Angle brackets and ampersands outside the rendered forms come out escaped, so markup typed in
// text shows as letters.
TEST(MarkdownText, EscapesEverythingAndRendersOnlyEmphasisCodeAndHttpsLinks) {
    EXPECT_EQ(markdownToHtml("<b>x</b> & **bold** *it* `a<b>`"),
              "&lt;b&gt;x&lt;/b&gt; &amp; <b>bold</b> <i>it</i> <code>a&lt;b&gt;</code>");
    // Inside the href the query's ampersand is escaped, as HTML requires within an attribute.
    EXPECT_EQ(markdownToHtml("[ok](https://example.org/a?b=1&c=2)"),
              "<a href=\"https://example.org/a?b=1&amp;c=2\">ok</a>");
    // A link whose scheme is not https is left as the literal markdown text.
    EXPECT_EQ(markdownToHtml("[no](javascript:alert(1)) [no](http://x.org)"),
              "[no](javascript:alert(1)) [no](http://x.org)");
    // Within backticks the stars stay as text and are not rendered as bold.
    EXPECT_EQ(markdownToHtml("`**not bold**`"), "<code>**not bold**</code>");
}

TEST(ScreenScaffold, TheTitleIsLiteralAndTheFooterOpensTheProductsArticle) {
    auto opener = std::make_shared<FakeURLOpener>();
    // The title is given markdown-looking stars and must come out unrendered; the other fields are
    // left empty or unset.
    ScreenScaffold scaffold(
        {"**Title**", TextStyle::largeTitle, "", QString("title-id"), std::nullopt, std::nullopt},
        opener);
    scaffold.show();
    auto* title = scaffold.findChild<QLabel*>("title-id");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "**Title**");
    // The PlainText format is what keeps the stars from being read as markup.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    clickButton(&scaffold, "scaffold-article-link");
    EXPECT_EQ(opener->opened, QList<QUrl>{ProductConfig::current().urls.troubleshooting});

    // Links in a Mac's link colour, not the pure blue a palette here gives whatever its window.
    const QPalette before = QApplication::palette();
    QPalette blue = before;
    // Pure blue is forced into the Link role, so a link that drew with QPalette::Link would fail
    // the pureBlue check below.
    blue.setColor(QPalette::Link, Qt::blue);
    QApplication::setPalette(blue);
    std::unique_ptr<QLabel> label(
        makeMarkdownLabel("[Homebrew](https://brew.sh)", opener, TextStyle::body, nullptr));
    label->show();
    // Focused, the article link has its ring around it, clear of its letters.
    auto* article = scaffold.findChild<QWidget*>("scaffold-article-link");
    scaffold.activateWindow();
    // Keyboard focus only lands within the active window, so activation is awaited before
    // setFocus.
    ASSERT_TRUE(spinUntil([&] { return scaffold.isActiveWindow(); }));
    article->setFocus();
    ASSERT_TRUE(article->hasFocus());
    const QRgb ring = focusRingColor(article->parentWidget()->palette()).rgb();
    bool ringed = false;
    // The grab takes the link plus 3 pixels on each side, so a 100×20 link gives a 106×26 image
    // that catches a ring drawn just outside it.
    const QImage around =
        scaffold
            .grab(QRect(article->mapTo(&scaffold, QPoint(-3, -3)), article->size() + QSize(6, 6)))
            .toImage();
    for (int y = 0; y < around.height(); ++y)
        for (int x = 0; x < around.width(); ++x)
            ringed = ringed || around.pixel(x, y) == ring;
    EXPECT_TRUE(ringed);
    for (QWidget* link : {article, static_cast<QWidget*>(label.get())}) {
        const QImage drawn = link->grab().toImage();
        bool pureBlue = false, ringOnLetters = false; // blue alone, over the grey behind it
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                // A pixel counts as pure blue when it is mostly opaque, its red equals its green,
                // and its blue is more than 60 above them: (0,0,255) matches, a grey such as
                // (128,128,128) does not.
                pureBlue = pureBlue ||
                           (c.alpha() > 127 && c.red() == c.green() && c.blue() > c.red() + 60);
                // This grab covers the link alone, without the margin, so finding the ring colour
                // here means the ring overlaps the link's own area.
                ringOnLetters = ringOnLetters || drawn.pixel(x, y) == ring;
            }
        EXPECT_FALSE(pureBlue) << link->objectName().toStdString();
        EXPECT_FALSE(ringOnLetters) << link->objectName().toStdString();
    }
    // Under the pointer, the article link underlines its words.
    const QImage still = article->grab().toImage();
    QTest::mouseMove(article, article->rect().center());
    ASSERT_TRUE(spinUntil([&] { return article->underMouse(); }));
    // Any difference between the two images counts, since the underline's exact pixels depend on
    // the font.
    EXPECT_NE(article->grab().toImage(), still);
    QApplication::setPalette(before);
}

TEST(MarkdownText, ALabelShowsPlainWordsAsPlainTextAndMeasuresAgainWhenItsTextOrFontChanges) {
    QLabel* label =
        makeMarkdownLabel(QStringLiteral("Short & <plain>."), nullptr, TextStyle::body, nullptr);
    // The label was made with no parent, so this pointer owns it and deletes it.
    std::unique_ptr<QLabel> owner(label);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), "Short & <plain>.");
    const int width = 200;
    const int oneLine = label->heightForWidth(width);
    // A second ask for the same width gives the same height.
    EXPECT_EQ(label->heightForWidth(width), oneLine);
    QEnterEvent pointer(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(label, &pointer);
    // Under the pointer, plain text is selectable only, with no link interaction.
    EXPECT_EQ(label->textInteractionFlags(), Qt::TextSelectableByMouse);

    // The bold marker makes the text rich, and the 40-letter words around it wrap at 200 pixels.
    showMarkdown(label, QString(40, u'w') + QStringLiteral(" **and** ") + QString(40, u'w'));
    EXPECT_EQ(label->textFormat(), Qt::RichText);
    EXPECT_EQ(label->textInteractionFlags(),
              Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    const int wrapped = label->heightForWidth(width);
    EXPECT_GT(wrapped, oneLine);

    QFont larger = label->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    label->setFont(larger);
    // Doubling the point size must raise the height at the same width, so the label measures again
    // after a font change.
    EXPECT_GT(label->heightForWidth(width), wrapped);

    // A plain label answers what QLabel does, also where it does not lay its text out.
    const struct {
        QString text;
        Qt::Alignment alignment;
        int margin, indent;
    } plain[] = {
        {"Warp: not installed", Qt::AlignLeft, 0, -1},
        {"Command Line Tools: not installed", Qt::AlignLeft, 0, -1},
        {QString("Homebrew and Git need Apple's tools; we'll install them. ").repeated(4),
         Qt::AlignLeft, 0, -1},
        {"One line\nand another", Qt::AlignHCenter, 3, 6},
        {"fff ff f", Qt::AlignRight | Qt::AlignTop, 0, 4},
        {"Two\n\nblank lines, a return\r and a last one\n", Qt::AlignLeft, 0, -1},
        {"Tabs\tbetween\twords that wrap somewhere", Qt::AlignRight, 0, -1},
    };
    // Each case builds a QLabel set up the same way: plain text, word wrap, the same font,
    // alignment, margin and indent.
    for (const auto& row : plain) {
        std::unique_ptr<QLabel> ours(makePlainLabel(row.text, TextStyle::callout));
        QLabel theirs(row.text);
        theirs.setTextFormat(Qt::PlainText);
        theirs.setWordWrap(true);
        theirs.setFont(ours->font());
        for (QLabel* each : {ours.get(), &theirs}) {
            each->setAlignment(row.alignment);
            each->setMargin(row.margin);
            each->setIndent(row.indent);
        }
        EXPECT_EQ(ours->minimumSizeHint(), theirs.minimumSizeHint()) << qPrintable(row.text);
        EXPECT_EQ(ours->sizeHint(), theirs.sizeHint()) << qPrintable(row.text);
        // Around the width its text takes on one line, too.
        const int line = QFontMetrics(theirs.font()).horizontalAdvance(row.text) + 2 * row.margin +
                         std::max(row.indent, 0);
        // Widths one or two pixels either side of that line width catch off-by-one wrapping, and
        // zero and 5000 probe the extremes.
        for (const int at : {0, 60, 150, 300, 656, 5000, line - 2, line - 1, line, line + 1})
            EXPECT_EQ(ours->heightForWidth(at), theirs.heightForWidth(at))
                << qPrintable(row.text) << at;
    }
}
