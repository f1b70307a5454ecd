#include "mainwindow/StripView.h"
#include "tests/mainwindow/StoreFixture.h"

namespace kn::test {
namespace {

class StripTest : public StoreFixture {
protected:
    void FourImages() {
        store().Clear();
        AddImage("A", "a|");
        AddImage("B", "b|");
        AddImage("C", "c1|c2|");
        AddImage("D", "");
    }

    // Press, a first move (where the drag begins), a second move and the release.
    void Drag(QPoint from, QPoint begin, QPoint to) {
        TThumbView* strip = parts().Strip.ThumbView1();
        QTest::mousePress(strip, Qt::LeftButton, {}, from);
        QTest::mouseMove(strip, begin);
        QTest::mouseMove(strip, to);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, to);
    }

    QPoint AfterLast() const {
        const StripGeometry geometry = parts().Strip.ThumbView1()->Geometry();
        const QPoint at(
            geometry.CellContentX(geometry.count) + 20,
            geometry.CellContentY(geometry.count) + 20 - parts().Strip.ThumbView1()->ViewY());
        EXPECT_TRUE(geometry.ContainsClientPoint(at.x(), at.y())) << "the strip is too short";
        return at;
    }

    // One tick of a scroll button's repeat timer, as its timeout delivers it.
    static void Tick(QTimer* timer) { ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout")); }
};

TEST_F(StripTest, DragToReorderMovesImagesWithTheirNotes) {
    Start();
    enum class To { Thumb, AfterLast, Outside };
    struct Case {
        const char* what;
        int selected;
        int source;  // the thumbnail pressed
        QPoint begin;
        To to;
        int target;
        std::vector<QString> names;
        std::vector<std::string> notes;
        int selectedAfter;
    } const cases[] = {
        {"forward onto C",
         0,
         0,
         {1, 0},
         To::Thumb,
         2,
         {"B", "C", "A", "D"},
         {"b|", "c1|c2|", "a|", ""},
         2},
        {"backward onto B",
         3,
         3,
         {1, 0},
         To::Thumb,
         1,
         {"A", "D", "B", "C"},
         {"a|", "", "b|", "c1|c2|"},
         1},
        {"after the last",
         0,
         0,
         {1, 0},
         To::AfterLast,
         0,
         {"B", "C", "D", "A"},
         {"b|", "c1|c2|", "", "a|"},
         3},
        {"onto itself",
         2,
         2,
         {1, 0},
         To::Thumb,
         2,
         {"A", "B", "C", "D"},
         {"a|", "b|", "c1|c2|", ""},
         2},
        {"a 4-pixel move",
         0,
         0,
         {1, 0},
         To::Thumb,
         -4,
         {"A", "B", "C", "D"},
         {"a|", "b|", "c1|c2|", ""},
         0},
        {"released outside",
         0,
         0,
         {1, 0},
         To::Outside,
         0,
         {"A", "B", "C", "D"},
         {"a|", "b|", "c1|c2|", ""},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FourImages();
        ClickThumbnail(c.selected);
        ASSERT_EQ(form().SelectedImage.Index(), c.selected);
        // What is typed into the notes box stays there through the drag: the image shown is the
        // same, and so is its note.
        parts().Notes.Memo1()->setPlainText("typed");
        const QPoint from = ThumbCentre(c.source);
        QPoint to;
        switch (c.to) {
            case To::Thumb:
                // Onto the thumbnail, away from its centre so a drop on itself is a drag too.
                to = c.target < 0 ? from + QPoint(-c.target, 0)
                                  : ThumbCentre(c.target) + QPoint(0, 30);
                break;
            case To::AfterLast:
                to = AfterLast();
                break;
            case To::Outside:
                to = QPoint(-40, ThumbCentre(2).y());
                break;
        }
        // Rewritten captions show that the drag ended.
        store().SetTopText(1, "stale");
        Drag(from, from + c.begin, to);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(form().Notebook.Notes(), c.notes);
        EXPECT_EQ(parts().Strip.ThumbView1()->SelectedImage(), c.selectedAfter);
        EXPECT_EQ(parts().Strip.ThumbView2()->SelectedImage(), c.selectedAfter);
        EXPECT_EQ(form().SelectedImage.Index(), c.selectedAfter);
        EXPECT_EQ(parts().Notes.Memo1()->toPlainText(), QString("typed"));
        if (c.target >= 0 || c.to == To::Outside) {
            EXPECT_EQ(Frames(), (std::vector<QString>{"Frame 1", "Frame 2", "Frame 3", "Frame 4"}));
        }
        EXPECT_TRUE(parts().Strip.ThumbView1()->MouseSelect());
        EXPECT_TRUE(parts().Strip.ThumbView2()->MouseSelect());
        EXPECT_FALSE(parts().Strip.ThumbView1()->InsertionLine());
        // The full images and records travel with the thumbnails.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(parts().Strip.ThumbView2()->Params(i).Make, c.names[i].toStdString());
            EXPECT_EQ(parts().Strip.ThumbView1()->Params(i).Make, c.names[i].toStdString());
        }
        EXPECT_TRUE(store().InStep());
    }
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(StripTest, TheDroppedImageIsTheNextDragsSource) {
    Start();
    FourImages();
    ClickThumbnail(0);
    Drag(ThumbCentre(0), ThumbCentre(0) + QPoint(1, 0), ThumbCentre(2));
    ASSERT_EQ(Names(), (std::vector<QString>{"B", "C", "A", "D"}));
    // Pressing A where it now stands selects nothing anew; the drop's index is the source.
    Drag(ThumbCentre(2), ThumbCentre(2) + QPoint(1, 0), ThumbCentre(0));
    EXPECT_EQ(Names(), (std::vector<QString>{"A", "B", "C", "D"}));
    EXPECT_EQ(form().Notebook.Notes(), (std::vector<std::string>{"a|", "b|", "c1|c2|", ""}));
    EXPECT_EQ(form().SelectedImage.Index(), 0);
}

TEST_F(StripTest, TheInsertionLineRunsAlongTheTargetsTopEdge) {
    Start();
    FourImages();
    ClickThumbnail(0);
    TThumbView* strip = parts().Strip.ThumbView1();
    QTest::mousePress(strip, Qt::LeftButton, {}, ThumbCentre(0));
    QTest::mouseMove(strip, ThumbCentre(0) + QPoint(1, 0));
    EXPECT_FALSE(strip->InsertionLine()) << "not yet 5 pixels away";
    EXPECT_FALSE(strip->MouseSelect());
    QTest::mouseMove(strip, ThumbCentre(3));
    const CellBox cell = strip->Geometry().Cell(3, strip->ViewY());
    ASSERT_TRUE(strip->InsertionLine());
    EXPECT_EQ(*strip->InsertionLine(), QLine(cell.x + 10, cell.y, cell.x + 110, cell.y));
    const QImage shown = strip->grab().toImage();
    EXPECT_EQ(shown.pixelColor(cell.x + 60, cell.y), QColor(255, 0, 0));
    EXPECT_NE(shown.pixelColor(cell.x + 5, cell.y), QColor(255, 0, 0));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, ThumbCentre(3));
    EXPECT_EQ(Names(), (std::vector<QString>{"B", "C", "D", "A"}));
}

TEST_F(StripTest, NoDragWithoutAnImageToMove) {
    Start();
    TThumbView* strip = parts().Strip.ThumbView1();
    // An empty strip.
    Drag(QPoint(60, 60), QPoint(61, 60), QPoint(120, 200));
    EXPECT_EQ(store().Count(), 0);
    // A source left stale by Clear All names no image: pressing the selected image starts no
    // drag.
    AddImage("A");
    AddImage("B");
    store().Select(0);
    form().SelectedImage.Show(3);
    Drag(ThumbCentre(0), ThumbCentre(0) + QPoint(1, 0), ThumbCentre(1));
    EXPECT_EQ(Names(), (std::vector<QString>{"A", "B"}));
    EXPECT_TRUE(strip->MouseSelect());
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(StripTest, ADragWhoseReleaseNeverCameMovesNothing) {
    Start();
    FourImages();
    ClickThumbnail(0);
    TThumbView* strip = parts().Strip.ThumbView1();
    QTest::mousePress(strip, Qt::LeftButton, {}, ThumbCentre(0));
    QTest::mouseMove(strip, ThumbCentre(0) + QPoint(1, 0));
    QTest::mouseMove(strip, ThumbCentre(2));
    ASSERT_TRUE(strip->InsertionLine());
    // The next move comes without the button: the release went elsewhere.
    QMouseEvent move(QEvent::MouseMove, ThumbCentre(3), strip->mapToGlobal(ThumbCentre(3)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    EXPECT_FALSE(strip->InsertionLine());
    EXPECT_TRUE(strip->MouseSelect());
    QTest::mouseRelease(strip, Qt::LeftButton, {}, ThumbCentre(3));
    EXPECT_EQ(Names(), (std::vector<QString>{"A", "B", "C", "D"}));
}

// Every adding command ends with the strip's bookkeeping; Paste adds the last image here.
TEST_F(StripTest, BookkeepingAfterLoadingRecordsTheLargestPosition) {
    Start();
    struct Case {
        int count;
        bool downVisible;
    } const cases[] = {
        {2, false},  // one row: every image shows, no button
        {8, true},   // the strip shows the added last image; the first is out of view
    };
    TThumbView* strip = parts().Strip.ThumbView1();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        store().Clear();
        for (int i = 0; i + 1 < c.count; ++i)
            AddImage(QString::number(i));
        form().PasteImage(Filled(300, 200, ColourOf(c.count - 1)));
        ASSERT_EQ(store().Count(), c.count);
        EXPECT_EQ(strip->ViewY(), strip->MaxViewY());
        EXPECT_EQ(parts().Held.StripMaxViewY(), strip->MaxViewY());
        EXPECT_EQ(parts().Held.StripViewY(), parts().Held.StripMaxViewY());
        EXPECT_EQ(strip->MaxViewY() > 0, c.downVisible);
        EXPECT_FALSE(parts().Strip.bt_App()->isVisible());
        EXPECT_EQ(parts().Strip.bt_Down()->isVisible(), c.downVisible);
    }
}

TEST_F(StripTest, HitTestOfTheRealStrip) {
    Start();
    for (const char* name : {"A", "B", "C", "D", "E"})
        AddImage(name);
    TThumbView* strip = parts().Strip.ThumbView1();
    const StripGeometry geometry = strip->Geometry();
    ASSERT_EQ(geometry.Columns(), 2) << "the window's strip is two thumbnails wide";
    const int pitchY = geometry.CellHeight() + 10;
    struct Case {
        QPoint at;
        int index;
    } const cases[] = {
        {{15, 15}, 0},   // inside the first cell
        {{2, 2}, 0},     // left of and above the first cell
        {{129, 15}, 0},  // the last pixel of the first cell
        {{135, 15}, 1},  // the border after it belongs to the next column
        {{145, 15}, 1},  // the second column
        // Past the last column the column is the column count, which names the next row's
        // first image.
        {{strip->width() - 2, 15}, 2},
        {{15, 15 + pitchY}, 2},       // the second row
        {{145, 15 + 2 * pitchY}, 5},  // after the last thumbnail: the image count
        {{15, 15 + 5 * pitchY}, 5},   // far below: the count at most
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometry.IndexAt(c.at.x(), c.at.y(), strip->ViewY()), c.index)
            << c.at.x() << "," << c.at.y();
    // A click selects the same image as the drop rule names for a thumbnail.
    for (int i = 0; i < 5; ++i) {
        const QPoint centre = ThumbCentre(i);
        EXPECT_EQ(geometry.IndexAt(centre.x(), centre.y(), strip->ViewY()), i);
        EXPECT_EQ(strip->ImageAt(centre), i);
    }
}

TEST_F(StripTest, ScrollButtonsStepTenPixelsAndStopOneTickPastTheirEnd) {
    Start();
    for (int i = 0; i < 8; ++i)
        AddImage(QString::number(i));
    TThumbView* strip = parts().Strip.ThumbView1();
    ASSERT_GT(strip->MaxViewY(), 40);
    strip->SetViewY(25);
    parts().Held.SetStripViewY(25);
    emit strip->ViewChange(0);
    ASSERT_TRUE(parts().Strip.bt_Down()->isVisible());

    QTest::mousePress(parts().Strip.bt_Down(), Qt::LeftButton);
    EXPECT_TRUE(parts().Strip.TimerDown()->isActive());
    EXPECT_EQ(parts().Strip.TimerDown()->interval(), 75);
    for (int expected : {15, 5, 0}) {
        Tick(parts().Strip.TimerDown());
        EXPECT_EQ(strip->ViewY(), expected);
    }
    EXPECT_EQ(parts().Held.StripViewY(), -5);
    EXPECT_TRUE(parts().Strip.TimerDown()->isActive());
    Tick(parts().Strip.TimerDown());
    EXPECT_FALSE(parts().Strip.TimerDown()->isActive());
    EXPECT_EQ(parts().Held.StripViewY(), 0);
    EXPECT_EQ(strip->ViewY(), 0);
    EXPECT_FALSE(parts().Strip.bt_Down()->isVisible());
    EXPECT_TRUE(parts().Strip.bt_App()->isVisible());
    QTest::mouseRelease(parts().Strip.bt_Down(), Qt::LeftButton);

    // A wheel turn away from the user at the top records -120; bt_App then moves the strip only
    // once the recorded position has climbed back past 0.
    StoreFixture::Wheel(strip, QPoint(50, 50), 120);
    EXPECT_EQ(parts().Held.StripViewY(), -120);
    EXPECT_EQ(parts().Held.StripMaxViewY(), strip->MaxViewY());
    EXPECT_EQ(strip->ViewY(), 0);
    QTest::mousePress(parts().Strip.bt_App(), Qt::LeftButton);
    EXPECT_TRUE(parts().Strip.TimerApp()->isActive());
    for (int tick = 0; tick < 12; ++tick)
        Tick(parts().Strip.TimerApp());
    EXPECT_EQ(parts().Held.StripViewY(), 0);
    EXPECT_EQ(strip->ViewY(), 0);
    Tick(parts().Strip.TimerApp());
    EXPECT_EQ(strip->ViewY(), 10);
    EXPECT_FALSE(parts().Strip.bt_Down()->isVisible()) << "the first image is still whole";
    Tick(parts().Strip.TimerApp());
    EXPECT_EQ(strip->ViewY(), 20);
    EXPECT_TRUE(parts().Strip.bt_Down()->isVisible());
    QTest::mouseRelease(parts().Strip.bt_App(), Qt::LeftButton);
    EXPECT_FALSE(parts().Strip.TimerApp()->isActive());

    // Running to the end: one tick past it stops the timer and hides bt_App.
    parts().Held.SetStripViewY(strip->MaxViewY() - 3);
    QTest::mousePress(parts().Strip.bt_App(), Qt::LeftButton);
    Tick(parts().Strip.TimerApp());
    EXPECT_EQ(strip->ViewY(), strip->MaxViewY());
    Tick(parts().Strip.TimerApp());
    EXPECT_FALSE(parts().Strip.TimerApp()->isActive());
    EXPECT_EQ(parts().Held.StripViewY(), strip->MaxViewY());
    EXPECT_FALSE(parts().Strip.bt_App()->isVisible());
    QTest::mouseRelease(parts().Strip.bt_App(), Qt::LeftButton);
}

TEST_F(StripTest, HoldingAScrollButtonScrollsOnItsTimer) {
    Start();
    for (int i = 0; i < 8; ++i)
        AddImage(QString::number(i));
    form().PasteImage(Filled(300, 200, ColourOf(8)));
    TThumbView* strip = parts().Strip.ThumbView1();
    QTest::keyClick(strip, Qt::Key_Home);
    ASSERT_EQ(strip->ViewY(), 0);
    ASSERT_TRUE(parts().Strip.bt_App()->isVisible());
    parts().Held.SetStripViewY(0);
    QTest::mousePress(parts().Strip.bt_App(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->ViewY() >= 20; }, 2000));
    QTest::mouseRelease(parts().Strip.bt_App(), Qt::LeftButton);
    const int stopped = strip->ViewY();
    QTest::qWait(200);
    EXPECT_EQ(strip->ViewY(), stopped) << "releasing the button stops the timer";
}

TEST_F(StripTest, ResizingKeepsTheSelectedThumbnailInViewAndSetsTheButtons) {
    Start();
    TThumbView* strip = parts().Strip.ThumbView1();
    form().resize(900, 600);
    QTest::qWait(20);
    EXPECT_FALSE(parts().Strip.bt_Down()->isVisible());
    EXPECT_FALSE(parts().Strip.bt_App()->isVisible());
    for (int i = 0; i < 12; ++i)
        AddImage(QString::number(i));
    ClickThumbnail(1);
    strip->SetViewY(strip->MaxViewY());
    store().Select(7);
    form().resize(800, 560);
    QTest::qWait(20);
    const StripGeometry geometry = strip->Geometry();
    EXPECT_EQ(strip->ViewY(), geometry.ClampViewY(geometry.CellContentY(7) - 10));
    EXPECT_EQ(parts().Held.StripViewY(), strip->ViewY());
    EXPECT_EQ(parts().Held.StripMaxViewY(), strip->MaxViewY());
    EXPECT_EQ(parts().Strip.bt_Down()->isVisible(), !geometry.FullyVisible(0, strip->ViewY()));
    EXPECT_EQ(parts().Strip.bt_App()->isVisible(), !geometry.FullyVisible(11, strip->ViewY()));
    EXPECT_TRUE(parts().Strip.bt_Down()->isVisible());
}

}  // namespace
}  // namespace kn::test
