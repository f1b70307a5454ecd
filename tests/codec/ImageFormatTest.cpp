#include "codec/ImageFormat.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

TEST(ImageFormatTest, ExtensionChoosesTheCodecWithoutRegardToCase) {
    const struct {
        const char* path;
        TImageFormat format;
    } rows[] = {
        {"a/b/photo.JPG", TImageFormat::Jpeg},  {"x.jpeg", TImageFormat::Jpeg},
        {"x.jpe", TImageFormat::Jpeg},          {"x.jif", TImageFormat::Jpeg},
        {"x.jfif", TImageFormat::Jpeg},         {"x.jp2", TImageFormat::Jpeg2000},
        {"x.J2K", TImageFormat::Jpeg2000},      {"x.jpc", TImageFormat::Jpeg2000},
        {"x.j2c", TImageFormat::Jpeg2000},      {"x.bmp", TImageFormat::Bmp},
        {"x.dib", TImageFormat::Bmp},           {"x.png", TImageFormat::Png},
        {"x.gif", TImageFormat::Gif},           {"x.ico", TImageFormat::Ico},
        {"x.tif", TImageFormat::Tiff},          {"x.tiff", TImageFormat::Tiff},
        {"x.psd", TImageFormat::Psd},           {"x.pcx", TImageFormat::Pcx},
        {"x.tga", TImageFormat::Tga},           {"x.wmf", TImageFormat::Wmf},
        {"x.emf", TImageFormat::Emf},           {"x.txt", TImageFormat::Unknown},
        {"noextension", TImageFormat::Unknown}, {"folder.png/file", TImageFormat::Unknown},
        {"archive.tar.gif", TImageFormat::Gif}, {".png", TImageFormat::Png},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ImageFormatOfPath(row.path), row.format) << row.path;
    }
}

TEST(ImageFormatTest, OnlyTheEightOutputFormatsAreWritable) {
    for (TImageFormat f :
         {TImageFormat::Bmp, TImageFormat::Jpeg, TImageFormat::Png, TImageFormat::Gif,
          TImageFormat::Tga, TImageFormat::Tiff, TImageFormat::Pcx, TImageFormat::Ico}) {
        EXPECT_TRUE(IsWritableFormat(f)) << FormatName(f);
    }
    for (TImageFormat f : {TImageFormat::Psd, TImageFormat::Jpeg2000, TImageFormat::Wmf,
                           TImageFormat::Emf, TImageFormat::Unknown}) {
        EXPECT_FALSE(IsWritableFormat(f)) << FormatName(f);
    }
}

}  // namespace
}  // namespace kn
