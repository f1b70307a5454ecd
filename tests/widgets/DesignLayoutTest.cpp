/*
 * Tests TDesignLayout, which puts controls at rectangles given on a fixed design size and lets
 * them grow when their text needs more room. Each case first sets a tiny font so the design boxes
 * hold exactly. It then sets a large font and activates the layout again. It checks which controls
 * widen or heighten, that controls below are pushed down and never overlapped, and that the
 * layout's minimum size grows past the design only when a control reaches its edge.
 */
#include "widgets/DesignLayout.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "tests/support/QStringPrinting.h"
#include "widgets/ElidedLabel.h"
#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"

namespace kn {
namespace {

// A pixel size keeps glyph sizes the same at any screen resolution, so the expected sizes hold on
// every machine.
QFont PixelFont(int pixels) {
    QFont font(QStringLiteral("Carlito"));
    font.setPixelSize(pixels);
    return font;
}

// One control on a 200 x 100 design, in type that fits its 90 x 20 box and in type four times as
// large: the room each kind takes in the large type.
TEST(DesignLayoutTest, EachKindOfControlTakesTheRoomItsTextNeeds) {
    const QString word = QStringLiteral("Unbreakable");
    const struct {
        const char* what;
        std::function<QWidget*(QWidget* parent)> make;
        // These two flags are the expected results at 40 pixels: whether the control's width
        // passes its design 90 and whether its height passes its design 20.
        bool wider;
        bool taller;
    } rows[] = {
        {"a label", [&](QWidget* p) { return new QLabel(word, p); }, true, true},
        {"a wrapped label widens only for a word that does not fit",
         [&](QWidget* p) {
             auto* label = new QLabel(word, p);
             label->setWordWrap(true);
             return label;
         },
         true, true},
        {"a label that cuts its text keeps its width",
         [&](QWidget* p) {
             auto* label = new TElidedLabel(p);
             label->setText(word);
             return label;
         },
         false, true},
        {"a button with a caption",
         [&](QWidget* p) {
             auto* button = new TSpeedButton(p);
             button->setText(word);
             return button;
         },
         true, true},
        {"a check box", [&](QWidget* p) { return new QCheckBox(word, p); }, true, true},
        {"an edit box keeps its width", [&](QWidget* p) { return new QLineEdit(word, p); }, false,
         true},
        {"a glyph button needs nothing", [&](QWidget* p) { return new TSpeedButton(p); }, false,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QWidget container;
        auto* layout = new TDesignLayout(&container, QSize(200, 100));
        QWidget* control = row.make(&container);
        // Type 4 pixels high fits the 90 x 20 box, so the control must keep exactly its design
        // rectangle.
        control->setFont(PixelFont(4));
        layout->Place(control, QRect(10, 10, 90, 20));
        auto* below = new QWidget(&container);
        layout->Place(below, QRect(10, 40, 90, 20));
        layout->activate();
        EXPECT_EQ(control->geometry(), QRect(10, 10, 90, 20)) << "the design's box";
        // While everything fits, the minimum size equals the design size.
        EXPECT_EQ(layout->minimumSize(), QSize(200, 100));

        control->setFont(PixelFont(40));
        layout->activate();
        EXPECT_EQ(control->width() > 90, row.wider) << control->width();
        EXPECT_EQ(control->height() > 20, row.taller) << control->height();
        // In the design the control ends at y 30 and the next control starts at 40. The next
        // control leaves its design y exactly when the control's bottom end passes 38, so the
        // control may grow 8 pixels before it pushes.
        EXPECT_EQ(below->y() > 40, control->geometry().bottom() + 1 > 38) << "pushed down";
        EXPECT_GE(below->y(), control->geometry().bottom() + 1);
        // Likewise, the minimum width passes 200 only when the control's right end passes 198.
        EXPECT_EQ(layout->minimumSize().width() > 200, control->geometry().right() + 1 > 198);
    }
}

// A hidden control keeps its place: shown later, it stands where it belongs, and a nested
// container grows with what it holds.
TEST(DesignLayoutTest, HiddenControlsKeepTheirPlaceAndContainersGrowWithTheirControls) {
    QWidget window;
    auto* layout = new TDesignLayout(&window, QSize(300, 200));
    auto* panel = new TPanel(&window);
    // The inner layout places the panel's own children, so the label's rectangle below is relative
    // to the panel, not the window.
    TDesignLayout* inner = layout->PlaceContainer(panel, QRect(10, 10, 100, 50));
    auto* label = new QLabel(QStringLiteral("Caption"), panel);
    label->setFont(PixelFont(8));
    inner->Place(label, QRect(5, 5, 90, 15));
    auto* hidden = new QLabel(QStringLiteral("Shown later"), &window);
    // In type that fits its box in every font set: a label whose text does not fit grows.
    hidden->setFont(PixelFont(8));
    hidden->hide();
    // The hidden label is still placed, so the layout keeps its design rectangle until it is
    // shown.
    layout->Place(hidden, QRect(10, 70, 100, 15));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(panel->geometry(), QRect(10, 10, 100, 50));
    EXPECT_EQ(hidden->geometry(), QRect(10, 70, 100, 15));

    label->setFont(PixelFont(48));
    layout->activate();
    // Lets pending layout events run before the sizes are read, so the panel's growth from its
    // label shows up.
    QCoreApplication::processEvents();
    EXPECT_GT(panel->width(), 100);
    EXPECT_GT(panel->height(), 50);
    // The grown panel must still hold the whole label.
    EXPECT_TRUE(panel->rect().contains(label->geometry()));
    hidden->show();
    // The panel's design bottom is at 60 and the hidden label's design y is 70. Once the panel has
    // grown, the label must sit at or below the panel's new bottom.
    EXPECT_GE(hidden->y(), panel->geometry().bottom() + 1) << "pushed below the grown panel";
}

}  // namespace
}  // namespace kn
