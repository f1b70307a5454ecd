/*
 * Tests page layout. PlanPage turns a page setup, an image's pixel size, a size mode and a
 * position into a TPagePlan of page, margins, image size and offset, all in units one tenth of the
 * setup's. ComposePage draws that plan into an Rgb24 page of the given paper colour; it cuts the
 * image at the page edges and blends alpha over the paper. MarginRectInView maps the margins onto
 * a page shown centred in a view, rounding to whole pixels.
 */
#include "platform/bitmap/PageLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace kn {
namespace {

// Paper and ink differ in every channel, so each probe shows which one lies under it.
constexpr TRgba kPaper{250, 240, 200, 255};
constexpr TRgba kInk{20, 90, 160, 255};

TImageBitmap Filled(int width, int height, TRgba colour,
                    TPixelFormat format = TPixelFormat::Rgb24) {
    TImageBitmap bitmap(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, colour);
    return bitmap;
}

// These are setup units: the plans below show them divided by ten, so 1000 becomes 100.
TPageSetup Margins(int left, int top, int right, int bottom) {
    TPageSetup setup;
    setup.MarginLeft = left;
    setup.MarginTop = top;
    setup.MarginRight = right;
    setup.MarginBottom = bottom;
    return setup;
}

std::string Describe(const TPagePlan& p) {
    return std::to_string(p.PageWidth) + "x" + std::to_string(p.PageHeight) + " margins " +
           std::to_string(p.Margins.Left) + "," + std::to_string(p.Margins.Top) + "," +
           std::to_string(p.Margins.Right) + "," + std::to_string(p.Margins.Bottom) + " image " +
           std::to_string(p.ImageWidth) + "x" + std::to_string(p.ImageHeight) + " at " +
           std::to_string(p.X) + "," + std::to_string(p.Y) + (p.DrawsImage ? "" : " not drawn");
}

TEST(PageLayoutTest, PlansSizeAndPlaceOfTheImage) {
    using P = TPrintPosition;
    // A default setup plans a 2100 x 2970 page with margins of 250, which leaves a printable area
    // of 1600 x 2470. A 4000 x 3000 image fitted to it is limited by the width, giving 1600 x
    // 1200, and is centred at y = 250 + (2470 - 1200) / 2 = 885.
    const TPageSetup a4;
    // Margins of 10, 20, 30 and 40 mm: every place differs from its mirror image.
    const TPageSetup uneven = Margins(1000, 2000, 3000, 4000);
    // Each value is truncated on division by ten: 2509 becomes 250 and 21009 becomes 2100, which
    // gives exactly the defaults' plan.
    TPageSetup oddSizes = Margins(2505, 2509, 2501, 2500);
    oddSizes.PageWidth = 21009;
    oddSizes.PageHeight = 29701;
    // Left and right margins of 1500 each add up to 3000, more than the 2100-wide page, so there
    // is no room across.
    TPageSetup noRoom = Margins(15000, 2500, 15000, 2500);
    // The expected plan reads, in order: page width and height, margins left, top, right and
    // bottom, image width and height, x, y, and whether the image is drawn.
    struct Row {
        const char* what;
        TPageSetup setup;
        // The mode is a plain int. psNormal takes a tenth of the pixel size: 3000 x 2000 becomes
        // 300 x 200, centred at 250 + (1600 - 300) / 2 = 900. Mode 7 keeps the image's pixel size
        // as it is.
        int imageWidth, imageHeight, mode;
        // With the uneven margins the area is 1700 x 2370. Right places x at 2100 - 300 - 300 =
        // 1500, bottom places y at 2970 - 400 - 200 = 2370, and the centre is at 100 + (1700 -
        // 300) / 2 = 800. With noRoom, right top gives 2100 - 1500 - 1 = 599.
        P position;
        // The needle row is height-limited: 2470 high, the width 2470 / 60000 raised to 1, and x =
        // 250 + (1600 - 1) / 2 = 1049.
        TPagePlan expected;
    } const rows[] = {
        {"defaults, wide image fills the width",
         a4,
         4000,
         3000,
         psFitToPage,
         P::Center,
         {2100, 2970, {250, 250, 250, 250}, 1600, 1200, 250, 885, true}},
        {"tall image fills the height",
         a4,
         1000,
         3000,
         psFitToPage,
         P::Center,
         {2100, 2970, {250, 250, 250, 250}, 823, 2470, 638, 250, true}},
        {"small image is enlarged",
         a4,
         40,
         30,
         psFitToPage,
         P::LeftTop,
         {2100, 2970, {250, 250, 250, 250}, 1600, 1200, 250, 250, true}},
        {"normal is a tenth of the pixel width",
         a4,
         3000,
         2000,
         psNormal,
         P::Center,
         {2100, 2970, {250, 250, 250, 250}, 300, 200, 900, 1385, true}},
        {"stretch fills the printable area",
         a4,
         4000,
         3000,
         psStretch,
         P::Center,
         {2100, 2970, {250, 250, 250, 250}, 1600, 2470, 250, 250, true}},
        {"another size mode keeps the image's size",
         a4,
         640,
         480,
         7,
         P::LeftTop,
         {2100, 2970, {250, 250, 250, 250}, 640, 480, 250, 250, true}},
        {"left top",
         uneven,
         3000,
         2000,
         psNormal,
         P::LeftTop,
         {2100, 2970, {100, 200, 300, 400}, 300, 200, 100, 200, true}},
        {"top",
         uneven,
         3000,
         2000,
         psNormal,
         P::Top,
         {2100, 2970, {100, 200, 300, 400}, 300, 200, 800, 200, true}},
        {"right top",
         uneven,
         3000,
         2000,
         psNormal,
         P::RightTop,
         {2100, 2970, {100, 200, 300, 400}, 300, 200, 1500, 200, true}},
        {"left",
         uneven,
         3000,
         2000,
         psNormal,
         P::Left,
         {2100, 2970, {100, 200, 300, 400}, 300, 200, 100, 1285, true}},
        {"center",
         uneven,
         3000,
         2000,
         psNormal,
         P::Center,
         {2100, 2970, {100, 200, 300, 400}, 300, 200, 800, 1285, true}},
        {"right",
         uneven,
         3000,
         2000,
         psNormal,
         P::Right,
         {2100, 2970, {100, 200, 300, 400}, 300, 200, 1500, 1285, true}},
        {"left bottom",
         uneven,
         3000,
         2000,
         psNormal,
         P::LeftBottom,
         {2100, 2970, {100, 200, 300, 400}, 300, 200, 100, 2370, true}},
        {"bottom",
         uneven,
         3000,
         2000,
         psNormal,
         P::Bottom,
         {2100, 2970, {100, 200, 300, 400}, 300, 200, 800, 2370, true}},
        {"right bottom",
         uneven,
         3000,
         2000,
         psNormal,
         P::RightBottom,
         {2100, 2970, {100, 200, 300, 400}, 300, 200, 1500, 2370, true}},
        {"no position pressed draws nothing",
         a4,
         3000,
         2000,
         psNormal,
         P::None,
         {2100, 2970, {250, 250, 250, 250}, 300, 200, 0, 0, false}},
        {"sizes not divisible by ten are truncated",
         oddSizes,
         4000,
         3000,
         psStretch,
         P::LeftTop,
         {2100, 2970, {250, 250, 250, 250}, 1600, 2470, 250, 250, true}},
        // (1600 - 3001) / 2 is -700 when truncated towards zero (-701 rounded down).
        {"larger than the area: negative offset truncated towards zero",
         a4,
         30010,
         100,
         psNormal,
         P::Center,
         {2100, 2970, {250, 250, 250, 250}, 3001, 10, -450, 1480, true}},
        {"normal on an image narrower than ten pixels keeps one pixel",
         a4,
         9,
         5,
         psNormal,
         P::LeftTop,
         {2100, 2970, {250, 250, 250, 250}, 1, 1, 250, 250, true}},
        {"normal on a tall narrow image",
         a4,
         5,
         9,
         psNormal,
         P::LeftTop,
         {2100, 2970, {250, 250, 250, 250}, 1, 2, 250, 250, true}},
        {"margins as wide as the page leave one pixel to fit into",
         noRoom,
         4000,
         3000,
         psFitToPage,
         P::Center,
         {2100, 2970, {1500, 250, 1500, 250}, 1, 1, 1500, 1484, true}},
        {"margins as wide as the page leave one pixel to stretch into",
         noRoom,
         4000,
         3000,
         psStretch,
         P::RightTop,
         {2100, 2970, {1500, 250, 1500, 250}, 1, 2470, 599, 250, true}},
        // Fitting the width would need a height beyond any bitmap: the height decides.
        {"a needle of an image fits by its height",
         a4,
         1,
         60000,
         psFitToPage,
         P::Center,
         {2100, 2970, {250, 250, 250, 250}, 1, 2470, 1049, 250, true}},
    };
    // Plans are compared whole, and on a failure the whole plan is printed, so one wrong field
    // shows in context.
    for (const Row& row : rows) {
        const TPagePlan plan =
            PlanPage(row.setup, row.imageWidth, row.imageHeight, row.mode, row.position);
        EXPECT_EQ(plan, row.expected) << row.what << ": " << Describe(plan);
    }
}

TEST(PageLayoutTest, ComposesPaperAndImageWhereThePlanPutsIt) {
    // A small image enlarged to the defaults' 1600 x 1200 at 250, 885.
    const TImageBitmap page = ComposePage(Filled(400, 300, kInk), TPageSetup(), psFitToPage,
                                          TPrintPosition::Center, kPaper);
    ASSERT_EQ(page.Width(), 2100);
    ASSERT_EQ(page.Height(), 2970);
    EXPECT_EQ(page.Format(), TPixelFormat::Rgb24);
    // The 1600 x 1200 image covers x 250 to 1849 and y 885 to 2084. The probes sit one pixel
    // inside and one pixel outside each edge, plus the centre.
    struct Probe {
        int x, y;
        TRgba colour;
    } const probes[] = {
        {0, 0, kPaper},       {2099, 2969, kPaper}, {249, 885, kPaper},
        {250, 884, kPaper},   {250, 885, kInk},     {1849, 2084, kInk},
        {1850, 2084, kPaper}, {1849, 2085, kPaper}, {1050, 1485, kInk},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(page.PixelAt(probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
}

TEST(PageLayoutTest, PagesWithoutAnImageOrWithOneCutByTheEdgesAreWhole) {
    const TImageBitmap plain = Filled(2100, 2970, kPaper);
    EXPECT_EQ(
        ComposePage(Filled(300, 200, kInk), TPageSetup(), psNormal, TPrintPosition::None, kPaper),
        plain);
    EXPECT_EQ(
        ComposePage(TImageBitmap(), TPageSetup(), psFitToPage, TPrintPosition::Center, kPaper),
        plain);

    // 3001 pixels wide from x = -450: cut on both sides, the full width of the page inked.
    const TImageBitmap wide = ComposePage(Filled(30010, 100, kInk), TPageSetup(), psNormal,
                                          TPrintPosition::Center, kPaper);
    // Spanning x = -450 to 2550, the image is cut to the page's 0 to 2099; being 10 high from y =
    // 1480, it leaves paper at 1479 and at 1490.
    for (int x : {0, 1050, 2099})
        EXPECT_EQ(wide.PixelAt(x, 1480), kInk) << x;
    EXPECT_EQ(wide.PixelAt(0, 1479), kPaper);
    EXPECT_EQ(wide.PixelAt(0, 1490), kPaper);

    // An image placed wholly off the page leaves plain paper.
    TPageSetup offPage = Margins(25000, 2500, 0, 2500);
    EXPECT_EQ(
        ComposePage(Filled(300, 200, kInk), offPage, psNormal, TPrintPosition::LeftTop, kPaper),
        plain);

    // An image narrower than ten pixels in "Normal" leaves one pixel of it.
    const TImageBitmap tiny =
        ComposePage(Filled(9, 5, kInk), TPageSetup(), psNormal, TPrintPosition::LeftTop, kPaper);
    // The plan gives the 9 x 5 image one pixel at (250, 250); its neighbour is paper.
    EXPECT_EQ(tiny.PixelAt(250, 250), kInk);
    EXPECT_EQ(tiny.PixelAt(251, 250), kPaper);
}

TEST(PageLayoutTest, AnImageWithAlphaIsBlendedOverThePaper) {
    TImageBitmap image(20, 10, TPixelFormat::Rgba32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            image.SetPixel(x, y, x < 10 ? TRgba{0, 0, 0, 0} : TRgba{0, 0, 0, 255});
    // Mode 7 keeps the image at 20 x 10 from (250, 250). Its left half is clear and shows paper; x
    // = 265 falls on image column 15, which is opaque black.
    const TImageBitmap page = ComposePage(image, TPageSetup(), 7, TPrintPosition::LeftTop, kPaper);
    EXPECT_EQ(page.PixelAt(250, 250), kPaper);
    EXPECT_EQ(page.PixelAt(265, 255), (TRgba{0, 0, 0, 255}));
}

TEST(PageLayoutTest, MarginRectangleFollowsTheShownPage) {
    // A4 at the defaults fitted by height into 513 x 492: 347.88 pixels wide, 82.56 from the
    // left; 250 page pixels are 41.41 view pixels.
    const double shownWidth = 2100 * 492.0 / 2970;
    const double offsetX = (513 - shownWidth) / 2;
    const TPageMargins margins{250, 250, 250, 250};
    // The scale is 347.88 / 2100 per page pixel, and edges round to nearest: left 82.56 + 41.41
    // gives 124, right 82.56 + 347.88 - 41.41 gives 389, and bottom 492 - 41.41 gives 451.
    EXPECT_EQ(MarginRectInView(margins, offsetX, 0, 513, 492, 2100),
              (TViewRect{124, 41, 389, 451}));
    // Uneven margins land on their own sides.
    EXPECT_EQ(MarginRectInView({0, 100, 2000, 0}, 10, 20, 220, 337, 2000),
              (TViewRect{10, 30, 10, 317}));
    // A page shown with no width, or no page: no rectangle instead of a division by zero.
    EXPECT_EQ(MarginRectInView(margins, 256.5, 0, 513, 492, 2100), std::nullopt);
    EXPECT_EQ(MarginRectInView(margins, 0, 0, 0, 492, 2100), std::nullopt);
    EXPECT_EQ(MarginRectInView(margins, 10, 0, 513, 492, 0), std::nullopt);
}

}  // namespace
}  // namespace kn
