/*
 * Tests DiagnosisDetailView alone, without the surrounding screen: each test builds a
 * DiagnosisDetailModel from a Diagnosis and an optional proposed fix, and hands it to the view
 * with a fake URL opener and an optional score card factory. The model's callbacks write into the
 * fixture's lists and counters, so each test checks what a click asked for without running it.
 * show returns the view as a unique_ptr, so one test can hold several views at once.
 */
#include "support/FakeDesktop.h"
#include "support/FixtureMac.h"
#include "support/MemoryKeyValueStore.h"
#include "support/RecordedTelemetry.h"
#include "support/ScopedProductConfig.h"
#include "support/ui/Screenshots.h"
#include "support/ui/WidgetDriver.h"

#include "diagnosis/DiagnoseViewModel.h"
#include "diagnosis/JavaFixRules.h"
#include "diagnosis/views/DiagnosisDetailView.h"
#include "diagnosis/views/JavaVersionChooserView.h"
#include "ui/views/Typography.h"

#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

namespace {

// Builds an arm64 JDK record whose home is the given folder under the JVM folder, plus
// Contents/Home.
JDKInfo temurin(const QString& version, const QString& folder) {
    return {version, "Eclipse Adoptium", "arm64",
            "/Library/Java/JavaVirtualMachines/" + folder + "/Contents/Home"};
}

class DiagnosisDetail : public ::testing::Test {
protected:
    std::unique_ptr<DiagnosisDetailView> show(Diagnosis diagnosis,
                                              std::optional<Remediation> d2 = std::nullopt,
                                              DiagnosisDetailView::ScoreCardFactory card = {}) {
        // The view is given the raw model, with nothing in the second field and d2 as the fix it
        // proposes.
        auto* model = new DiagnosisDetailModel(std::move(diagnosis), std::nullopt, std::move(d2),
                                               callbacks_, defaults_);
        auto view = std::make_unique<DiagnosisDetailView>(model, opener_, std::move(card));
        view->resize(720, 700);
        view->show();
        // Settled before returning, so the layout and visibility are final when the test looks up
        // widgets.
        settle();
        return view;
    }

    QRadioButton* row(QWidget* view, const QString& context, int major) {
        return findVisible<QRadioButton>(view,
                                         JavaVersionChooserView::rowIdentifier(context, major));
    }
    // One mark per major in offeredMajors order, x for checked and - for not; example: "x--" means
    // only the first offered row (25 in these tests) is checked. Each offered row must be visible,
    // since the result of row is used without a null check.
    QString checkedRows(QWidget* view, const QString& context) {
        QString marks;
        for (qint64 major : JavaVersionChooserView::offeredMajors())
            marks += row(view, context, major)->isChecked() ? "x" : "-";
        return marks;
    }

    ScopedProductConfig java_{ProductConfig::javaDiagnosis()};
    RecordedTelemetry telemetry_;
    MemoryKeyValueStore defaults_;
    std::shared_ptr<FakeURLOpener> opener_ = std::make_shared<FakeURLOpener>();
    QList<Remediation> remediated_;
    QList<qint64> installs_;
    int kept_ = 0;
    int continued_ = 0;
    // In order: a fix is run, a major is installed, the legacy Java is kept, the user continues
    // on; the fifth callback is left empty.
    DiagnosisDetailModel::Callbacks callbacks_{[this](const Remediation& r) { remediated_ << r; },
                                               [this](qint64 major) { installs_ << major; },
                                               [this] { ++kept_; },
                                               [this] { ++continued_; },
                                               {}};
};

} // namespace

// For each diagnosis the headline shows its title, and the primary button appears exactly when a
// fix is passed.
TEST_F(DiagnosisDetail, EveryDiagnosisHasItsScreen) {
    const JDKInfo java21 = temurin("21.0.2", "temurin-21.jdk");
    const FixtureMac intel(FixtureMac::Kind::intelWithThreeJDKs);
    // The zprofile fix is worked out from the Intel fixture's first JDK, so the d2 screen proposes
    // a real fix.
    const auto zprofileFix = JavaFixRules::recommendedRemediation(
        intel.expectedProfile().javaState.installedJDKs.first(), intel.expectedProfile());
    const QList<std::tuple<QString, Diagnosis, std::optional<Remediation>>> screens = {
        {"d1-no-jdk", Diagnosis::D1_NoJDK(), std::nullopt},
        {"d2-home-unset", Diagnosis::D2_HomeUnset(java21), zprofileFix},
        {"d2-choosing-fix", Diagnosis::D2_HomeUnset(java21), std::nullopt},
        {"d3-legacy-only", Diagnosis::D3_LegacyOnly(temurin("1.8.0_402", "temurin-8.jdk")),
         std::nullopt},
        {"d4-modern-home-set", Diagnosis::D4_ModernHomeSet(java21), std::nullopt},
        {"no-errors-found", Diagnosis::noErrorsFound(), std::nullopt},
        {"unknown",
         Diagnosis::unknown("JavaVirtualMachines directory has entries (.DS_Store, loop.jdk) but "
                            "/usr/libexec/java_home couldn't parse any JDKs — possible malformed "
                            "install."),
         std::nullopt},
    };
    for (const auto& [name, diagnosis, fix] : screens) {
        // Labels any failure in this pass with the screen's name.
        SCOPED_TRACE(name.toStdString());
        auto view = show(diagnosis, fix);
        EXPECT_EQ(findVisible<QLabel>(view.get(), "diagnose-headline")->text(), diagnosis.title());
        const bool proposes = fix.has_value();
        EXPECT_EQ(findVisible(view.get(), "remediation-primary-button") != nullptr, proposes);
        saveScreenshot(view.get(), "diagnosis-detail-" + name);
    }
}

TEST_F(DiagnosisDetail, TheChooserDrivesTheInstallButton) {
    auto view = show(Diagnosis::D1_NoJDK());
    auto* install = findVisible<QPushButton>(view.get(), "diagnosis-d1-install-chosen");
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->text(), "Install Java 25");
    // The default row is 25, the first of the three offered rows.
    EXPECT_EQ(checkedRows(view.get(), "d1"), "x--");

    QTest::mouseClick(row(view.get(), "d1", 17), Qt::LeftButton);
    EXPECT_EQ(install->text(), "Install Java 17");
    EXPECT_EQ(checkedRows(view.get(), "d1"), "--x");
    // Clicking the chosen row keeps it chosen.
    QTest::mouseClick(row(view.get(), "d1", 17), Qt::LeftButton);
    EXPECT_EQ(checkedRows(view.get(), "d1"), "--x");
    // The caption is part of the row.
    auto* row21 = row(view.get(), "d1", 21)->parentWidget();
    // Clicks 4 px in from the bottom-right corner of the row's container, away from the radio
    // button itself, and this still picks 21.
    QTest::mouseClick(row21, Qt::LeftButton, {}, QPoint(row21->width() - 4, row21->height() - 4));
    EXPECT_EQ(install->text(), "Install Java 21");

    clickButton(view.get(), "diagnosis-d1-install-chosen");
    // Only the click on the install button calls back, with the chosen major, 21.
    EXPECT_EQ(installs_, QList<qint64>{21});
    clickButton(view.get(), "remediation-secondary-link");
    EXPECT_EQ(opener_->opened, QList<QUrl>{ProductConfig::javaDiagnosis().urls.installMethods});

    // The legacy screen has its own rows and the way out of keeping the old Java.
    auto legacy = show(Diagnosis::D3_LegacyOnly(temurin("1.8.0_402", "temurin-8.jdk")));
    // The d3 screen has no d1 rows; its own rows use the "d3" context and start on 25 again.
    EXPECT_EQ(row(legacy.get(), "d1", 25), nullptr);
    EXPECT_EQ(checkedRows(legacy.get(), "d3"), "x--");
    clickButton(legacy.get(), "diagnosis-d3-keep-legacy");
    EXPECT_EQ(kept_, 1);
    // Keeping the legacy Java does not call the install callback.
    EXPECT_TRUE(installs_.size() == 1);
}

TEST_F(DiagnosisDetail, TheProposedFixRunsAndTheLinksOpenTheirArticles) {
    const auto fix = Remediation::setJavaHomeViaSDKMAN("21.0.2-tem");
    auto view = show(Diagnosis::D2_HomeUnset(temurin("21.0.2", "temurin-21.jdk")), fix);
    EXPECT_EQ(findVisible<QPushButton>(view.get(), "remediation-primary-button")->text(),
              fix.title());
    clickButton(view.get(), "remediation-primary-button");
    EXPECT_EQ(remediated_, QList<Remediation>{fix});

    const auto urls = ProductConfig::javaDiagnosis().urls;
    // These links have no identifier, so they are found by their text.
    for (auto* link : view->findChildren<QPushButton*>())
        if (link->text() == "Read the JAVA_HOME article")
            QTest::mouseClick(link, Qt::LeftButton);
    clickButton(view.get(), "scaffold-article-link");
    // The articles open in the order they were clicked: the JAVA_HOME article, then
    // troubleshooting.
    EXPECT_EQ(opener_->opened, (QList<QUrl>{urls.envConfig, urls.troubleshooting}));

    auto unknown = show(Diagnosis::unknown("odd"));
    clickButton(unknown.get(), "continue-to-audit");
    EXPECT_EQ(continued_, 1);
    // In these tests the detail view records no telemetry events.
    EXPECT_TRUE(telemetry_.names().isEmpty());
}

TEST_F(DiagnosisDetail, ASubmittedScoreTakesTheCardAway) {
    QPointer<QPushButton> submit;
    // The factory receives the parent, the callback for a submitted score and a third callback
    // that goes unused here; it returns the widget that is the card.
    auto view =
        show(Diagnosis::noErrorsFound(), std::nullopt,
             [&](QWidget* parent, std::function<void()> onSubmitted, std::function<void()>) {
                 submit =
                     makeButton("Submit feedback", ButtonRole::prominent, "nps-submit", parent);
                 QObject::connect(submit, &QPushButton::clicked, submit, onSubmitted);
                 return submit.data();
             });
    ASSERT_TRUE(submit && submit->isVisible());
    clickButton(view.get(), "nps-submit");
    // The QPointer turns null only once the card widget has been deleted.
    EXPECT_TRUE(spinUntil([&] { return submit.isNull(); }));
    EXPECT_FALSE(view->model()->showsScoreCard());
}

TEST_F(DiagnosisDetail, NamesReadFromTheMacAreNeverMarkup) {
    // A folder name in the JVM folder shaped like a link stays words, not a link.
    auto unknown = show(Diagnosis::unknown(
        "JavaVirtualMachines directory has entries ([Update Java](https://evil.example), "
        "_x_.jdk) but /usr/libexec/java_home couldn't parse any JDKs — possible malformed "
        "install."));
    auto* detail = findVisible<QLabel>(unknown.get(), "diagnose-detail");
    ASSERT_NE(detail, nullptr);
    // Plain text shows the link-shaped folder name as typed, so it is never turned into a link.
    EXPECT_EQ(detail->textFormat(), Qt::PlainText);
    EXPECT_TRUE(detail->text().contains("([Update Java](https://evil.example), _x_.jdk)"));

    // The legacy path keeps its code span; a path that could break out of it does not get one.
    auto legacy = show(Diagnosis::D3_LegacyOnly(temurin("1.8.0_402", "temurin-8.jdk")));
    // The usual legacy path is shown as rich text with a code span around it.
    EXPECT_EQ(findVisible<QLabel>(legacy.get(), "diagnose-detail")->textFormat(), Qt::RichText);
    EXPECT_TRUE(findVisible<QLabel>(legacy.get(), "diagnose-detail")->text().contains("<code>"));
    // A folder name with a backquote and underscores gets plain text instead.
    auto odd = show(Diagnosis::D3_LegacyOnly(temurin("1.8.0_402", "a`b_c_.jdk")));
    EXPECT_EQ(findVisible<QLabel>(odd.get(), "diagnose-detail")->textFormat(), Qt::PlainText);
}
