/*
 * Tests thumbnail sizing and loading. FitThumbnail scales a picture into a square box, and
 * LoadThumbnailFile loads JPEGs at a reduced decode scale and a PNG by plain fitting. Fixture
 * files are made with test::Convert in a temporary directory.
 */
#include "codec/Thumbnail.h"

#include <gtest/gtest.h>

#include "tests/codec/CodecFixtures.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

// The longer side becomes the box and the other side scales in proportion, so 4000 x 3000 in 120
// gives 120 x 90. Pictures already inside the box keep their size, 3000 x 1 keeps its 1, and a
// zero side gives 0 x 0.
TEST(ThumbnailTest, FittingKeepsTheShapeAndNeverEnlarges) {
    const struct {
        int width, height, box, fitWidth, fitHeight;
    } rows[] = {
        {4000, 3000, 120, 120, 90}, {3000, 4000, 120, 90, 120}, {100, 50, 120, 100, 50},
        {3000, 1, 120, 120, 1},     {1, 3000, 120, 1, 120},     {120, 120, 120, 120, 120},
        {0, 10, 120, 0, 0},
    };
    for (const auto& row : rows) {
        const TThumbnailSize size = FitThumbnail(row.width, row.height, row.box);
        EXPECT_EQ(size.Width, row.fitWidth) << row.width << " x " << row.height;
        EXPECT_EQ(size.Height, row.fitHeight) << row.width << " x " << row.height;
    }
}

TEST(ThumbnailTest, JpegsDecodeAtTheSmallestScaleTwiceTheThumbnailAllows) {
    test::TempDir dir;
    const struct {
        const char* size;
        int scaleUsed;
        int width, height;
    } rows[] = {{"1000x600", 2, 120, 72}, {"2000x2000", 8, 120, 120}, {"400x300", 1, 120, 90}};
    // The rows pin the scale chosen: 2000 x 2000 decodes at 1/8, 250 pixels a side, and 400 x 300
    // at full size.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        const std::string path = dir.File(std::string(row.size) + ".jpg");
        test::Convert({"-size", row.size, "xc:#3060C0", "-quality", "95", "JPG:" + path});
        TImageParams params;
        const TImageBitmap thumbnail = LoadThumbnailFile(path, 120, params);
        // JpegScaleUsed reports this decode's scale, while JpegScale, the stored setting, must
        // stay 1.
        EXPECT_EQ(params.JpegScaleUsed, row.scaleUsed);
        EXPECT_EQ(params.JpegScale, 1);  // the record's own setting is kept
        EXPECT_EQ(thumbnail.Width(), row.width);
        EXPECT_EQ(thumbnail.Height(), row.height);
        // The centre pixel must stay within 4 of test::kBase after the scaled decode and resize.
        EXPECT_TRUE(test::Near(thumbnail.PixelAt(row.width / 2, row.height / 2), test::kBase, 4));
    }
    const std::string png = dir.File("wide.png");
    test::Convert({"-size", "600x200", "xc:#3060C0", "PNG24:" + png});
    TImageParams params;
    // The PNG takes no decode scale: 600 x 200 fits to 120 x 40.
    const TImageBitmap thumbnail = LoadThumbnailFile(png, 120, params);
    EXPECT_EQ(thumbnail.Width(), 120);
    EXPECT_EQ(thumbnail.Height(), 40);
}

}  // namespace
}  // namespace kn
