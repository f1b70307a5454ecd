/*
 * Checks how a dropped path is sorted into an image, a notebook or a skipped file. The sorting
 * takes the text from the file name's last point onward, lower-cases it and compares it whole with
 * the drop list's image extensions or with ".kvb". A second test checks the extension list itself:
 * its size, that each entry is lower case, and that each one classifies as an image.
 */
#include "mainwindow/logic/DroppedFiles.h"

#include <gtest/gtest.h>

#include "codec/ImageFormat.h"

namespace kn {
namespace {

// Each row pairs a path with the kind it should get, so mixed case, near misses and paths without
// an extension are all run through the same call.
TEST(DroppedFilesTest, KindByLowerCasedWholeExtension) {
    const struct {
        const char* path;
        DroppedFileKind kind;
    } rows[] = {
        {"/photos/a.jpg", DroppedFileKind::Image},
        {"/photos/A.JPEG", DroppedFileKind::Image},
        {"/photos/scan.Dib", DroppedFileKind::Image},
        {"/photos/x.jif", DroppedFileKind::Image},
        {"/photos/layers.psd", DroppedFileKind::Image},
        {"/photos/book.kvb", DroppedFileKind::Notebook},
        {"/photos/book.KVB", DroppedFileKind::Notebook},
        // The dialog lists icons and TIFF pages, a drop does not take them.
        {"/photos/icon.ico", DroppedFileKind::Skipped},
        {"/photos/page.tif", DroppedFileKind::Skipped},
        {"/photos/notes.txt", DroppedFileKind::Skipped},
        // Compared whole: no prefix or suffix of an extension counts.
        {"/photos/a.jp", DroppedFileKind::Skipped},
        {"/photos/a.jpgx", DroppedFileKind::Skipped},
        {"/photos/a.kvbak", DroppedFileKind::Skipped},
        {"/photos/jpg", DroppedFileKind::Skipped},
        // The point of a folder's name is not the file's extension.
        {"/photos.jpg/readme", DroppedFileKind::Skipped},
        {"/photos/.png", DroppedFileKind::Image},
        {"", DroppedFileKind::Skipped},
    };
    // Streaming the path names the failing row, since one test covers every case.
    for (const auto& row : rows)
        EXPECT_EQ(ClassifyDroppedFile(row.path, ImageExtensionsOf(kDropList)), row.kind)
            << row.path;
}

// The count pins the drop list's size, so adding or dropping a format shows up here.
TEST(DroppedFilesTest, SeventeenDistinctLowerCaseExtensions) {
    const std::vector<std::string_view>& extensions = ImageExtensionsOf(kDropList);
    EXPECT_EQ(extensions.size(), 17u);
    for (std::string_view extension : extensions) {
        EXPECT_EQ(LowerExtension(extension), extension);
        // Each extension includes its point, so "/a/b" plus ".jpg" gives "/a/b.jpg".
        EXPECT_EQ(ClassifyDroppedFile(std::string("/a/b") + std::string(extension), extensions),
                  DroppedFileKind::Image);
    }
    EXPECT_EQ(LowerExtension("/a/B.TGA"), ".tga");
    // The point sits in a folder's name, so the file "c" has no extension and gives an empty one.
    EXPECT_EQ(LowerExtension("/a.b/c"), "");
}

}  // namespace
}  // namespace kn
