#include "dialogs/InfoForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/ErrorGuard.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/support/Recorders.h"
#include "widgets/ElidedLabel.h"

namespace kn {
namespace {

TEST(InfoFormTest, IsAStayOnTopWindowWithItsLabelsAndBar) {
    TInfoForm form;
    const test::ProgressPage page(form);
    EXPECT_EQ(form.ClientSize(), QSize(304, 105));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(page.ProgressBar1()->geometry(), QRect(31, 63, 241, 17));
    EXPECT_EQ(page.ProgressBar1()->Max(), 100);
    EXPECT_EQ(page.ProgressBar1()->BarColor(), QColor(159, 80, 0));
    EXPECT_EQ(page.Label1()->font().family(), "Carlito");
    EXPECT_EQ(page.Label1()->font().pixelSize(), 16);
}

// The file a command works on is shown whole when it fits and cut with "…" otherwise, whole in
// its tooltip.
TEST(InfoFormTest, ALongFileNameIsCutWithAnEllipsis) {
    TInfoForm form;
    const test::ProgressPage page(form);
    auto* label = qobject_cast<TElidedLabel*>(page.Label2());
    ASSERT_NE(label, nullptr);
    const struct {
        QString name;
        bool cut;
    } rows[] = {{QStringLiteral("Trip.kvb"), false},
                {QStringLiteral("Holiday photos from the Eifel with the whole family in the "
                                "summer of 2024, the last days.kvb"),
                 true}};
    for (const auto& row : rows) {
        label->setText(row.name);
        EXPECT_EQ(label->text(), row.name);
        EXPECT_EQ(label->ShownText().endsWith(QChar(0x2026)), row.cut);
        EXPECT_EQ(label->ToolTipText(), row.cut ? row.name : QString());
    }
}

// A command keeps the window thread busy after it shows the window, so the window must be on
// the screen (mapped and exposed by the window system) when ShowNow returns: otherwise nothing
// of it would be drawn before the command ends and hides it again.
// It takes the keyboard from no one: the window the user worked in stays the active one.
TEST(InfoFormTest, ShowNowPutsTheWindowOnTheScreenAtOnce) {
    QWidget main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QApplication::setActiveWindow(&main);
    TInfoForm form(&main);
    const test::ProgressPage page(form);
    for (int showing = 0; showing < 2; ++showing) {
        form.ShowNow();
        ASSERT_NE(form.windowHandle(), nullptr);
        EXPECT_TRUE(form.windowHandle()->isExposed());
        EXPECT_EQ(QApplication::activeWindow(), &main);
        form.hide();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &main);
    }
}

TEST(InfoFormTest, ACommandThatFailsHidesItsProgressWindow) {
    test::ErrorRecorder recorder;
    ScopedErrorReporter scope(recorder);
    TInfoForm form;
    const test::ProgressPage page(form);

    // A command that works to its end: the window shows while it steps and hides at the end.
    bool shownWhileWorking = false;
    EXPECT_TRUE(RunGuarded([&] {
        TProgressScope progress(form);
        form.SetOperation("Save Notebook");
        form.SetBar(8, 0);
        form.ShowNow();
        for (int step = 0; step <= 8; ++step)
            form.Step(step);
        shownWhileWorking = form.isVisible();
    }));
    EXPECT_TRUE(shownWhileWorking);
    EXPECT_FALSE(form.isVisible());

    // A command that fails half way: one error, and the window does not stay on screen.
    EXPECT_FALSE(RunGuarded([&] {
        TProgressScope progress(form);
        form.SetOperation("Open Notebook");
        form.ShowNow();
        form.Step(3);
        throw Error("Cannot open \"/nowhere/a.kvb\": No such file or directory");
    }));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(recorder.errors, std::vector<std::string>{
                                   "Cannot open \"/nowhere/a.kvb\": No such file or directory"});

    // Showing again keeps the texts and bar of the last use.
    form.ShowNow();
    EXPECT_EQ(page.Label1()->text(), "Open Notebook");
    EXPECT_EQ(page.ProgressBar1()->Position(), 3);
    EXPECT_EQ(page.ProgressBar1()->Max(), 8);
}

}  // namespace
}  // namespace kn
