/*
 * Checks the status texts: an image size written as width x height, and the image count after
 * "Images: ".
 */
#include "mainwindow/logic/StatusTexts.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

TEST(StatusTexts, SizeAndCount) {
    EXPECT_EQ(ImageSizeText(640, 480), "640 x 480");
    EXPECT_EQ(ImageSizeText(1, 20000), "1 x 20000");
    EXPECT_EQ(ImageCountText(0), "Images: 0");
    EXPECT_EQ(ImageCountText(2), "Images: 2");
}

}  // namespace
}  // namespace kn
