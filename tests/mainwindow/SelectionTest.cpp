/*
 * Tests the refresh that shows the selected image in the status bar, the preview, the three info
 * grids, the EXIF thumbnail and the notes memo. AddAndSelect builds each record through a lambda,
 * appends a 300 x 200 image, sets its note, and then selects it in the store before calling the
 * refresh. That order matters because a refresh with nothing selected in the strip shows nothing.
 * The grids are read through Exif and Cells, and CellColour reads the pixels a cell was painted
 * with. The tests cover full and empty records, number formatting, cell colours and editing, and
 * refreshes that have no image to show.
 */
#include <cmath>
#include <limits>

#include "mainwindow/logic/ViewZoom.h"
#include "platform/bitmap/ImageBitmap.h"
#include "tests/mainwindow/StoreFixture.h"

namespace kn::test {
namespace {

class SelectionTest : public StoreFixture {
protected:
    // Adds an image with the record `fill` makes and selects it through the refresh.
    void AddAndSelect(const std::function<void(TImageParams&)>& fill,
                      const std::string& note = {}) {
        TImageParams params;
        fill(params);
        // The returned index names the new image, so the note and both selections refer to the
        // same image even when others are already in the store.
        const int index = store().AppendPixels(Filled(300, 200, Qt::darkCyan), params, "photo.jpg");
        form().Notebook.SetNote(index, note);
        // Selecting in the store comes first: the last test shows that SelectImage leaves the
        // status empty while nothing is selected in the strip.
        store().Select(index);
        form().SelectImage(index);
    }
    // Cells takes the column first and a one-based row, so Exif(2) is the value beside the "Make"
    // label in row 2.
    QString Exif(int row) { return parts().Info.StringGrid1()->Cells(1, row); }
    QColor CellColour(TStringGrid* grid, int column, int row) {
        // Qt's items are addressed as zero-based row, then column, hence row - 1. The scroll
        // brings the cell into the viewport so the grab below contains its pixels.
        grid->scrollToItem(grid->item(row - 1, column));
        const QRect rect = grid->visualItemRect(grid->item(row - 1, column));
        const QImage shown = grid->viewport()->grab().toImage();
        // Samples 3 pixels inside the cell's bottom-right corner rather than the cell's edge.
        return shown.pixelColor(rect.right() - 3, rect.bottom() - 3);
    }
};

TEST_F(SelectionTest, RefreshShowsTheSelectedImageEverywhere) {
    Start();
    // Notes are split at "|" into lines, so "one|" shows as "one\n" and "first|second|" shows as
    // "first\nsecond\n".
    AddImage("first.jpg", "one|");
    AddAndSelect(
        [](TImageParams& p) {
            p.Make = "Canon";
            p.Model = "\xC0\xE1";  // Cyrillic in the code page
            p.XResolution = 72;
            p.SetFNumber(2.8);
            // 0.004 seconds shows as "1/250 sec" in row 10.
            p.SetExposureTime(0.004);
            p.XPTitle = u"title";
            // Adds a zero character inside the title, so the grid must stop at it and show only
            // "title".
            p.XPTitle.push_back(u'\0');
            p.XPTitle += u"hidden";
            // Tag 2:25 is given three times and shows as "a; b; c" in the order added. Tag 2:5
            // goes to row 1, and tag 2:200 must appear in none of the 31 rows.
            p.IptcInfo.AddText(2, 25, "a");
            p.IptcInfo.AddText(2, 5, "object");
            p.IptcInfo.AddText(2, 25, "b");
            p.IptcInfo.AddText(2, 200, "nowhere");
            p.IptcInfo.AddText(2, 25, "c");
            p.GPSLatitudeRef = "N";
            p.GPSLatitude = {48, 51, 24.5};
            p.GPSDateStamp = "2024:05:01";
            // A 4 x 2 thumbnail stored for an Orientation 6 picture.
            p.ExifThumbnail = std::make_unique<TImageBitmap>(4, 2, TPixelFormat::Rgb24);
            p.ExifThumbnail->SetPixel(0, 0, TRgba{255, 0, 0});
            p.SetOrientation(6);
        },
        "first|second|");

    // The first image holds index 0, so the one added here is 1.
    EXPECT_EQ(form().SelectedImage.Index(), 1);
    EXPECT_EQ(parts().Strip.ThumbView2()->SelectedImage(), 1);
    EXPECT_EQ(parts().Status.pn_FileName()->Caption(), "photo.jpg");
    EXPECT_EQ(parts().Status.pn_ImageSize()->Caption(), "300 x 200");
    EXPECT_EQ(parts().Preview.ImageView1()->Image().size(), QSize(300, 200));
    EXPECT_EQ(parts().Preview.ImageView1()->Image().pixelColor(5, 5), QColor(Qt::darkCyan));
    EXPECT_EQ(parts().Preview.ImageView1()->IOParams().Make, "Canon");
    // The label must read exactly what ZoomLabelText makes from the preview's current zoom.
    EXPECT_EQ(parts().Preview.ZoomLabel()->text(),
              QString::fromStdString(ZoomLabelText(parts().Preview.ImageView1()->Zoom())));

    EXPECT_EQ(parts().Info.StringGrid1()->Cells(0, 2), "Make");
    EXPECT_EQ(Exif(2), "Canon");
    EXPECT_EQ(Exif(3), QString::fromUtf8("\u0410\u0431"));
    EXPECT_EQ(Exif(5), "72");
    EXPECT_EQ(Exif(10), "1/250 sec");
    EXPECT_EQ(Exif(11), "2.8");
    EXPECT_EQ(Exif(43), "title") << "XP fields end at their first zero character";
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(0, 3), "Keywords");
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(1, 3), "a; b; c");
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(1, 1), "object");
    for (int row = 1; row <= 31; ++row)
        EXPECT_FALSE(parts().Info.StringGrid2()->Cells(1, row).contains("nowhere"));
    EXPECT_EQ(parts().Info.StringGrid3()->Cells(0, 2), "Latitude Ref");
    EXPECT_EQ(parts().Info.StringGrid3()->Cells(1, 2), "N");
    EXPECT_EQ(parts().Info.StringGrid3()->Cells(1, 5), "24.5");
    EXPECT_EQ(parts().Info.StringGrid3()->Cells(0, 38), "Date Stamp");
    EXPECT_EQ(parts().Info.StringGrid3()->Cells(1, 38), "2024:05:01");

    // The EXIF thumbnail shows upright; the record keeps it as stored.
    ASSERT_EQ(parts().Info.ThumbImage()->Image().size(), QSize(2, 4));
    EXPECT_EQ(parts().Info.ThumbImage()->Image().pixelColor(1, 0), QColor(255, 0, 0));
    EXPECT_EQ(parts().Strip.ThumbView2()->Params(1).ExifThumbnail->Width(), 4);
    EXPECT_EQ(parts().Preview.ImageView1()->IOParams().ExifThumbnail->Width(), 4);

    EXPECT_EQ(parts().Notes.Memo1()->toPlainText(), "first\nsecond\n");

    // Selecting the first image by a click replaces everything, typed grid text included.
    parts().Info.StringGrid1()->SetCells(1, 2, "typed");
    ClickThumbnail(0);
    EXPECT_EQ(form().SelectedImage.Index(), 0);
    EXPECT_EQ(parts().Status.pn_FileName()->Caption(), "first.jpg");
    EXPECT_EQ(Exif(2), "first.jpg") << "the fixture's Make names the image";
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(1, 3), "");
    EXPECT_EQ(parts().Info.StringGrid2()->Cells(0, 3), "Keywords");
    // The fixture's image has no EXIF thumbnail, so the thumbnail view is cleared rather than
    // keeping the previous one.
    EXPECT_TRUE(parts().Info.ThumbImage()->IsEmpty());
    EXPECT_EQ(parts().Notes.Memo1()->toPlainText(), "one\n");
}

TEST_F(SelectionTest, ARecordWithEveryValueAbsentShowsTheAbsentValues) {
    Start();
    AddAndSelect([](TImageParams&) {});
    // Maps each row to the text a record left at its defaults must show. Rows 1 and 42 are checked
    // separately as empty.
    std::map<int, QString> expected;
    expected[10] = "-1/1 sec";
    for (int row : {11, 12, 17, 18, 22, 23, 24, 25, 26, 31, 35, 36, 37, 38, 39, 40, 41})
        expected[row] = "-1";
    for (int row : {19, 20, 21})
        expected[row] = "-1000";
    for (int row : {16, 32, 33})
        expected[row] = "0";
    for (const auto& [row, text] : expected)
        EXPECT_EQ(Exif(row), text) << "row " << row;
    // Checking the labels of rows 1 and 47 shows the grid keeps its full set of rows even when
    // every value is absent.
    EXPECT_EQ(parts().Info.StringGrid1()->Cells(0, 1), "ImageDescription");
    EXPECT_EQ(parts().Info.StringGrid1()->Cells(0, 47), "XP Subject");
    EXPECT_EQ(Exif(1), "");
    EXPECT_EQ(Exif(42), "");
    EXPECT_TRUE(parts().Info.ThumbImage()->IsEmpty());
    EXPECT_EQ(parts().Notes.Memo1()->toPlainText(), "");
}

TEST_F(SelectionTest, NumberFormatsInTheGrid) {
    Start();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double exposure;
        double number;  // FNumber, row 11
        const char* exposureText;
        const char* numberText;
    } const cases[] = {
        {0.004, 72, "1/250 sec", "72"},
        {0.5, -1, "1/2 sec", "-1"},
        {2, 2.8, "2/1 sec", "2.8"},
        {0, 0.00005, "0/1 sec", "5E-5"},
        {-1, 123456.789, "-1/1 sec", "123456.789"},
        {1.0 / 60, 1e20, "8333/500000 sec", "1E20"},
        {0.3, 0.0001, "299999/1000000 sec", "0.0001"},
        {1.0 / 3, 1.0 / 3, "333333/1000000 sec", "0.333333333333333"},
    };
    // Each case adds one more image and selects it, so the grid always shows the record just
    // built.
    for (const Case& c : cases) {
        AddAndSelect([&](TImageParams& p) {
            p.ExposureTime = c.exposure;
            p.FNumber = c.number;
        });
        EXPECT_EQ(Exif(10), c.exposureText) << c.exposure;
        // Other numbers use an upper-case exponent (5E-5, 1E20) and at most 15 significant digits,
        // as in 0.333333333333333.
        EXPECT_EQ(Exif(11), c.numberText) << c.number;
    }
    // Values no fraction can hold show something and break nothing.
    for (double value : {nan, inf, -inf, 1e300, -1e300}) {
        AddAndSelect([&](TImageParams& p) { p.ExposureTime = value; });
        EXPECT_TRUE(Exif(10).endsWith(" sec")) << value;
    }
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(SelectionTest, CellColoursAndEditingFollowTheRows) {
    Start();
    AddAndSelect([](TImageParams&) {});
    // Shows the EXIF page and waits so the grid is painted before CellColour grabs it.
    parts().Info.PageControl1()->setCurrentIndex(0);
    QTest::qWait(10);
    const QColor nonEditable(235, 245, 236), editable(248, 245, 233), focused(0, 140, 70);
    TStringGrid* exif = parts().Info.StringGrid1();
    struct Case {
        int column, row;
        QColor colour;
        bool editing;
    } const cases[] = {
        {1, 1, editable, true},      {0, 1, nonEditable, false},  {1, 9, editable, true},
        {1, 10, nonEditable, false}, {1, 16, nonEditable, false}, {1, 31, nonEditable, false},
        {1, 32, editable, true},     {1, 42, nonEditable, false}, {1, 43, editable, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellColour(exif, c.column, c.row), c.colour) << c.column << "," << c.row;
    // Moving the focused grid's current cell switches editing and paints that cell green.
    exif->setFocus();
    for (const Case& c : cases) {
        exif->setCurrentCell(c.row - 1, c.column);
        EXPECT_EQ(exif->CellEditing(), c.editing) << c.column << "," << c.row;
        ASSERT_TRUE(exif->hasFocus());
        EXPECT_EQ(CellColour(exif, c.column, c.row), focused) << c.column << "," << c.row;
    }
    // The GPS grid is read-only both in its first row and in the date row, and moving its current
    // cell does not start editing.
    parts().Info.PageControl1()->setCurrentIndex(2);
    QTest::qWait(10);
    EXPECT_EQ(CellColour(parts().Info.StringGrid3(), 1, 1), nonEditable);
    EXPECT_EQ(CellColour(parts().Info.StringGrid3(), 0, 38), nonEditable);
    parts().Info.StringGrid3()->setCurrentCell(2, 1);
    EXPECT_FALSE(parts().Info.StringGrid3()->CellEditing());
    // In the IPTC grid the value column takes edits and the label column does not.
    parts().Info.PageControl1()->setCurrentIndex(1);
    QTest::qWait(10);
    EXPECT_EQ(CellColour(parts().Info.StringGrid2(), 0, 5), nonEditable);
    EXPECT_EQ(CellColour(parts().Info.StringGrid2(), 1, 5), editable);
    parts().Info.StringGrid2()->setCurrentCell(4, 1);
    EXPECT_TRUE(parts().Info.StringGrid2()->CellEditing());
    parts().Info.StringGrid2()->setCurrentCell(4, 0);
    EXPECT_FALSE(parts().Info.StringGrid2()->CellEditing());
}

TEST_F(SelectionTest, RefreshWithoutAnImageDoesNothing) {
    Start();
    // Runs the refresh before any image exists; the zoom label keeps its bare "Zoom:" text.
    form().SelectImage(0);
    EXPECT_EQ(parts().Preview.ZoomLabel()->text(), "Zoom:");
    AddImage("only");
    form().SelectImage(0);  // nothing selected in the strip yet
    EXPECT_EQ(parts().Status.pn_FileName()->Caption(), "");
    store().Select(0);
    // Index 3 lies past the single image, so the status stays empty even with a selection.
    form().SelectImage(3);
    EXPECT_EQ(parts().Status.pn_FileName()->Caption(), "");
    form().SelectImage(0);
    EXPECT_EQ(parts().Status.pn_FileName()->Caption(), "only");
}

}  // namespace
}  // namespace kn::test
