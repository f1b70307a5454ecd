/*
 * Checks that a TCaptionDrag on a child caption widget moves its frameless top-level window by how
 * far the pointer travels after a left press. Moves with no press do nothing. The drag keeps the
 * press point and an active flag, and release clears the flag.
 */
#include "widgets/CaptionDrag.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

namespace kn {
namespace {

TEST(CaptionDragTest, PressMoveReleaseMovesTheWindowByThePointerOffset) {
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 300, 200);
    auto* caption = new QWidget(&window);
    caption->setGeometry(0, 0, 300, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TCaptionDrag drag(caption);
    const QPoint start = window.pos();

    QTest::mouseMove(caption, QPoint(40, 10));
    EXPECT_EQ(window.pos(), start) << "moving without a press does nothing";

    QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(drag.DragActive, 1);
    EXPECT_EQ(QPoint(drag.DragX, drag.DragY), QPoint(40, 10));
    QTest::mouseMove(caption, QPoint(65, 4));
    // The press was at (40, 10) and the move goes to (65, 4), so the window moves by (25, -6).
    EXPECT_EQ(window.pos(), start + QPoint(25, -6));
    QTest::mouseRelease(caption, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(drag.DragActive, 0);
}

}  // namespace
}  // namespace kn
