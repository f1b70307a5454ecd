/*
 * Tests for the preview's commands and how it is laid out. `ShowPreviewOf` starts the form, adds
 * one image of a given size, selects it, switches to the preview layout and waits for layout to
 * settle. `ReleaseFit` unchecks Fit, which the zoom tests need before zoom buttons or the wheel
 * take effect. Across the tests the preview and the thumbnail strip share the selection. The tests
 * cover switching layouts, zoom by buttons and wheel, quarter-turn rotation that leaves stored
 * pixels alone, panning with a single scaled copy, and centring of the button row.
 */
#include "mainwindow/StripView.h"
#include "mainwindow/logic/ViewZoom.h"
#include "tests/mainwindow/StoreFixture.h"

namespace kn::test {
namespace {

class ImageViewCommandsTest : public StoreFixture {
protected:
    // The preview shown, holding a selected image of the given size.
    void ShowPreviewOf(QSize size) {
        Start();
        AddImage("A", "", size);
        // The image is selected before switching so the preview has something to show; the short
        // wait lets the layout be applied.
        ClickThumbnail(0);
        parts().Run(Command::ViewSelected);
        QTest::qWait(20);
    }
    TImageView& view() { return *parts().Preview.ImageView1(); }
    // Asserting the button is unchecked stops a test from going on with Fit still on, where zoom
    // buttons are disabled.
    void ReleaseFit() {
        parts().Preview.bt_FitImage()->click();
        ASSERT_FALSE(parts().Preview.bt_FitImage()->isChecked());
    }
};

TEST_F(ImageViewCommandsTest, ToggleSwitchesLayoutsAndCaptions) {
    Start();
    for (int i = 0; i < 6; ++i)
        AddImage(QString::number(i));
    ClickThumbnail(5);
    // The first run switches to the preview (caption "View Thumbnails", glyph 1); the second goes
    // back (caption "View Selected", glyph 2).
    for (int click = 1; click <= 2; ++click) {
        parts().Run(Command::ViewSelected);
        QTest::qWait(20);
        const bool preview = click == 1;
        const QString caption = preview ? "View Thumbnails" : "View Selected";
        EXPECT_EQ(parts().Preview.ImageView1()->isVisible(), preview);
        EXPECT_EQ(parts().Frame.bt_ViewImage()->text(), caption);
        EXPECT_EQ(parts().Popup.Entry(Command::ViewSelected)->text(), caption);
        EXPECT_EQ(parts().Frame.bt_ViewImage()->Glyph().toImage(),
                  form().ImageList3[preview ? 1 : 2].toImage());
        if (preview) {
            EXPECT_EQ(parts().Strip.pn_Thumbnails()->height(), 140);
        }
        // The selected thumbnail is kept in view.
        const StripGeometry geometry = parts().Strip.ThumbView1()->Geometry();
        // The strip scrolls so thumbnail 5's content sits 10 pixels below its top, clamped to the
        // scroll range.
        EXPECT_EQ(parts().Strip.ThumbView1()->ViewY(),
                  geometry.ClampViewY(geometry.CellContentY(5) - 10));
        EXPECT_EQ(parts().Preview.ZoomLabel()->text(),
                  QString::fromStdString(ZoomLabelText(view().Zoom())));
    }
}

// In the strip of 140 pixels above the preview the selected thumbnail shows whole, its name
// included, and a strip whose images all show needs no scroll button.
TEST_F(ImageViewCommandsTest, ThePreviewLayoutShowsTheSelectedThumbnailAndItsNameWhole) {
    Start();
    for (int i = 0; i < 6; ++i)
        AddImage(QString("image %1.jpg").arg(i));
    ClickThumbnail(3);
    parts().Run(Command::ViewSelected);
    QTest::qWait(20);
    TThumbView* strip = parts().Strip.ThumbView1();
    ASSERT_EQ(strip->height(), 140);
    const StripGeometry layout = strip->Geometry();
    const QRect client = strip->rect();
    // Both the cell and its caption band must lie inside the 140-pixel strip's client area.
    for (const CellBox& box :
         {layout.Cell(3, strip->ViewY()), layout.BottomTextBox(3, strip->ViewY())}) {
        EXPECT_TRUE(client.contains(QRect(box.x, box.y, box.width, box.height)))
            << box.x << "," << box.y << " " << box.width << "x" << box.height;
    }
    EXPECT_TRUE(ThumbStripView(*strip).FullyVisible(3));

    // The name is drawn inside the strip: the caption band differs with and without it.
    const CellBox band = layout.BottomTextBox(3, strip->ViewY());
    const QRect bandRect(band.x, band.y, band.width, band.height);
    // Blanking the name must change the grabbed band, which shows the name really is drawn there.
    const QImage named = strip->grab(bandRect).toImage();
    form().Notebook.SetName(3, std::string());
    EXPECT_NE(strip->grab(bandRect).toImage(), named);

    // Two images fit in one row: neither scroll button shows, after the second is pasted nor
    // once the strip has changed size.
    parts().Run(Command::ClearAll);
    AddImage("one.png");
    form().PasteImage(Filled(300, 200, ColourOf(1)));
    ASSERT_EQ(store().Count(), 2);
    EXPECT_FALSE(parts().Strip.bt_Down()->isVisible());
    EXPECT_FALSE(parts().Strip.bt_App()->isVisible());
    form().resize(form().width() + 40, form().height());
    QTest::qWait(20);
    EXPECT_FALSE(parts().Strip.bt_Down()->isVisible());
    EXPECT_FALSE(parts().Strip.bt_App()->isVisible());
}

TEST_F(ImageViewCommandsTest, ZoomButtonsFitAndTheLabel) {
    // With Fit on, the three zoom buttons are disabled.
    ShowPreviewOf({800, 600});
    EXPECT_TRUE(parts().Preview.bt_FitImage()->isChecked());
    for (TSpeedButton* button : {parts().Preview.bt_ZoomIn(), parts().Preview.bt_OriginalSize(),
                                 parts().Preview.bt_ZoomOut()})
        EXPECT_FALSE(button->isEnabled());
    const double fitted = view().Zoom();
    ReleaseFit();
    EXPECT_FALSE(view().AutoFit());
    EXPECT_TRUE(parts().Preview.bt_ZoomIn()->isEnabled());
    EXPECT_DOUBLE_EQ(view().Zoom(), fitted) << "releasing Fit keeps the zoom";

    // Zoom in adds 10 and zoom out takes 10, with no change at or below 10; Original Size sets
    // 100. The labels round halves to even: 47.5 shows 48, 22.5 shows 22, 7.5 shows 8.
    struct Step {
        double from;
        Command command;
        double zoom;
        const char* label;
    } const steps[] = {
        {37.5, Command::ZoomIn, 47.5, "Zoom: 48"}, {12.5, Command::ZoomIn, 22.5, "Zoom: 22"},
        {100, Command::ZoomOut, 90, "Zoom: 90"},   {10, Command::ZoomOut, 10, "Zoom: 10"},
        {7.5, Command::ZoomOut, 7.5, "Zoom: 8"},   {33.3, Command::OriginalSize, 100, "Zoom: 100"},
    };
    for (const Step& s : steps) {
        view().SetZoom(s.from);
        parts().Run(s.command);
        EXPECT_DOUBLE_EQ(view().Zoom(), s.zoom) << s.from;
        EXPECT_EQ(parts().Preview.ZoomLabel()->text(), s.label) << s.from;
    }
    // Fit again fits.
    parts().Preview.bt_FitImage()->click();
    EXPECT_DOUBLE_EQ(view().Zoom(), fitted);
    EXPECT_FALSE(parts().Preview.bt_ZoomOut()->isEnabled());
}

TEST_F(ImageViewCommandsTest, WheelZoomsOnlyWithFitReleased) {
    ShowPreviewOf({800, 600});
    const double fitted = view().Zoom();
    // With Fit on the wheel leaves the zoom alone.
    Wheel(&view(), QPoint(20, 20), -120);
    EXPECT_DOUBLE_EQ(view().Zoom(), fitted) << "with Fit on the wheel does not zoom";
    ReleaseFit();
    // Each notch changes the zoom by 8 per cent, at least 1, and negative deltas zoom in. For 12.5
    // the step is 1, so 11.5, shown as 12. Two notches from 50 add 4 twice, giving 58.
    struct Case {
        double from;
        int delta;
        double zoom;
        const char* label;
    } const cases[] = {
        {100, -120, 108, "Zoom: 108"},                              // towards the user zooms in
        {100, 120, 92, "Zoom: 92"},    {10, -120, 11, "Zoom: 11"},  // 8 per cent of 10, at least 1
        {1, 120, 1, nullptr},        // would leave no zoom: refused, no report
        {50, -240, 58, "Zoom: 58"},  // two notches
        {12.5, 120, 11.5, "Zoom: 12"},
    };
    for (const Case& c : cases) {
        view().SetZoom(c.from);
        // The label is set to a marker so the refused case can be seen to write no report.
        parts().Preview.ZoomLabel()->setText("before");
        Wheel(&view(), QPoint(20, 20), c.delta);
        EXPECT_DOUBLE_EQ(view().Zoom(), c.zoom) << c.from << " " << c.delta;
        EXPECT_EQ(parts().Preview.ZoomLabel()->text(),
                  c.label ? QString(c.label) : QString("before"));
    }
}

TEST_F(ImageViewCommandsTest, RotationsTurnThePreviewsPixelsOnly) {
    Start();
    // A 3 x 2 picture with every pixel its own colour.
    QImage picture(3, 2, QImage::Format_RGB32);
    // Pixel (x, y) gets colour (10x, 100y, 50), so every pixel is distinct and any moved pixel can
    // be traced.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixelColor(x, y, QColor(10 * x, 100 * y, 50));
    TImageParams params;
    params.SetOrientation(1);
    store().AppendPixels(picture, params, "small");
    ClickThumbnail(0);
    parts().Run(Command::ViewSelected);

    // A left turn makes the 3x2 picture 2x3, and (x, y) moves to (y, 2 - x): (0, 0) ends at (0,
    // 2).
    parts().Run(Command::RotateLeft);
    const QImage left = view().Image();
    ASSERT_EQ(left.size(), QSize(2, 3));
    // Counter-clockwise: the top row becomes the left column, read from the bottom up.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(left.pixelColor(y, 2 - x), picture.pixelColor(x, y)) << x << "," << y;
    // Two right turns after one left are one right turn net, so (x, y) moves to (1 - y, x).
    parts().Run(Command::RotateRight);
    parts().Run(Command::RotateRight);
    const QImage right = view().Image();
    ASSERT_EQ(right.size(), QSize(2, 3));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(right.pixelColor(1 - y, x), picture.pixelColor(x, y)) << x << "," << y;
    parts().Run(Command::RotateLeft);
    EXPECT_EQ(view().Image().convertToFormat(QImage::Format_RGB32), picture);
    for (int turn = 0; turn < 4; ++turn)
        parts().Run(Command::RotateLeft);
    EXPECT_EQ(view().Image().convertToFormat(QImage::Format_RGB32), picture)
        << "four quarter turns bring it back";

    // The stored image and the records stay; a refresh shows the image unrotated.
    parts().Run(Command::RotateLeft);
    // Rotation changes only the preview: stored pixels and both orientation records stay, and
    // reselecting reloads the 3x2 image.
    EXPECT_EQ(store().FullImage(0), picture);
    EXPECT_EQ(parts().Strip.ThumbView2()->Params(0).Orientation, 1);
    EXPECT_EQ(view().IOParams().Orientation, 1);
    form().SelectImage(0);
    EXPECT_EQ(view().Image().size(), QSize(3, 2));
}

TEST_F(ImageViewCommandsTest, RotatingWithFitRefitsTheImage) {
    ShowPreviewOf({800, 200});
    const double wide = view().Zoom();
    parts().Run(Command::RotateRight);
    // After a right turn the fit is computed for the 200x800 turned size, which differs from the
    // wide fit.
    const auto expected = FitZoom(200, 800, view().width(), view().height());
    ASSERT_TRUE(expected);
    EXPECT_DOUBLE_EQ(view().Zoom(), *expected);
    EXPECT_NE(view().Zoom(), wide);
}

TEST_F(ImageViewCommandsTest, ALargeImageIsDraggedAndDrawnFromOneScaledCopy) {
    ShowPreviewOf({1200, 900});
    ReleaseFit();
    parts().Run(Command::OriginalSize);
    // At 100 per cent a drag of (-30, 20) pans by exactly that amount.
    const QPoint middle(view().width() / 2, view().height() / 2);
    QTest::mousePress(&view(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(&view(), middle + QPoint(-30, 20));
    QTest::mouseRelease(&view(), Qt::LeftButton, {}, middle + QPoint(-30, 20));
    EXPECT_EQ(view().PanOffset(), QPointF(-30, 20));
    // Never past the image's edge.
    QTest::mousePress(&view(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(&view(), middle + QPoint(5000, 5000));
    QTest::mouseRelease(&view(), Qt::LeftButton, {}, middle + QPoint(5000, 5000));
    // A very long drag stops at half the overhang on each axis, which keeps an image edge at the
    // view's edge.
    EXPECT_DOUBLE_EQ(view().PanOffset().x(), (1200 - view().width()) / 2.0);
    EXPECT_DOUBLE_EQ(view().PanOffset().y(), (900 - view().height()) / 2.0);

    // At 100 per cent the image is drawn as it is; at 10 from one Lanczos3 copy, made once.
    view().grab();
    // At 100 per cent no scaled copy exists. At 10 per cent the first paint makes one 120x90 copy
    // and the second paint reuses it.
    EXPECT_TRUE(view().ScaledImage().isNull());
    view().SetZoom(10);
    const int before = view().ScaleCount();
    view().grab();
    view().grab();
    EXPECT_EQ(view().ScaledImage().size(), QSize(120, 90));
    EXPECT_EQ(view().ScaleCount(), before + 1);
    EXPECT_EQ(view().PanOffset(), QPointF(0, 0)) << "an image inside the view stays centred";
}

TEST_F(ImageViewCommandsTest, TheButtonRowStaysCentredInItsBar) {
    ShowPreviewOf({200, 100});
    // At both widths the button row's left edge sits at half of what is left after taking 265 from
    // the bar's width.
    for (int width : {900, 1300}) {
        form().resize(width, 560);
        QTest::qWait(20);
        const int bar = parts().Preview.pn_SelectZoom()->width();
        EXPECT_EQ(parts().Preview.pn_ButtonsZoom()->x(), (bar - 265) / 2) << width;
    }
}

}  // namespace
}  // namespace kn::test
