/*
 * Tests the image format table through its lookup functions. These cover mapping a path's
 * extension to a format, deciding which formats can be written, and checking that the extension
 * rows, the format rows and each dialog's save list agree with one another. The tests make no
 * files and need no setup.
 */
#include "codec/ImageFormat.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

// The rows pin the lookup's rules. Only the text after the last dot of the last path component
// counts, so "archive.tar.gif" is a GIF and "folder.png/file" is unknown. Case is ignored
// ("x.J2K"), and a name that is nothing but an extension (".png") still counts.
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

// Writability splits the formats in two: the eight in the first list must be writable, while Psd,
// Jpeg2000, both metafiles and Unknown must not be; FormatName only labels a failure.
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

// The table agrees with itself: a saved file reads back in its format, a dialog's item names
// the extension written, every extension a dialog lists has a row icon.
TEST(ImageFormatTest, TheFormatTableHoldsTogether) {
    // Every extension row must point at a format that has a format row, and a row listed in either
    // dialog must also have an icon index of zero or more.
    for (const TImageExtensionRow& row : kImageExtensions) {
        ASSERT_NE(ImageFormatRowOf(row.Format), nullptr) << row.Extension;
        if ((row.Lists & (kImageDialogList | kViewerDialogList)) != 0) {
            EXPECT_GE(ImageFormatRowOf(row.Format)->Icon, 0) << row.Extension;
        }
    }
    for (TImageFileList dialog : {kImageDialogList, kViewerDialogList}) {
        // Each save offer must be writable, its SaveExtension must map back to the same format,
        // and its SaveItem text must contain "(*" + extension + ")"; a save extension of .png
        // requires "(*.png)" in the item.
        for (const TImageFormatRow* row : SaveFormats(dialog)) {
            EXPECT_TRUE(IsWritableFormat(row->Format)) << row->Name;
            EXPECT_EQ(ImageFormatOfExtension(row->SaveExtension), row->Format) << row->Name;
            EXPECT_NE(std::string(row->SaveItem).find(std::string("(*") + row->SaveExtension + ")"),
                      std::string::npos)
                << row->Name;
        }
    }
    // A dialog lists the files of every format it writes: a file its save could replace is in
    // view.
    for (TImageFileList dialog : {kImageDialogList, kViewerDialogList}) {
        for (const TImageFormatRow* row : SaveFormats(dialog)) {
            // A null result here means the saved extension has no row; the ASSERT ends the test
            // before it is dereferenced.
            const TImageExtensionRow* extension = ImageExtensionRowOf(row->SaveExtension);
            ASSERT_NE(extension, nullptr) << row->Name;
            // Lists is a bit set, and the dialog's own bit must be set in the row of each
            // extension that dialog saves.
            EXPECT_NE(extension->Lists & dialog, 0) << row->Name;
        }
    }
    // With no argument SaveFormats gives the full list; its size is fixed at eight, with the JPEG
    // options on the row at index 1 and the icon options on the row at index 7.
    const std::vector<const TImageFormatRow*>& saved = SaveFormats();
    ASSERT_EQ(saved.size(), 8u);
    EXPECT_EQ(saved[1]->Options, TSaveOptions::Jpeg);
    EXPECT_EQ(saved[7]->Options, TSaveOptions::Icon);
    // Unknown has no format row, so looking it up yields null.
    EXPECT_EQ(ImageFormatRowOf(TImageFormat::Unknown), nullptr);
}

// The viewer's dialog is the editor's without icons: neither listed nor offered for saving, the
// other formats in the same places.
TEST(ImageFormatTest, TheViewersDialogHasTheEditorsListsWithoutIcons) {
    // The viewer's extension list must equal the editor's with ".ico" removed, in the same order,
    // and hold 18 entries.
    std::vector<std::string_view> editorListed = ImageExtensionsOf(kImageDialogList);
    std::erase(editorListed, ".ico");
    EXPECT_EQ(ImageExtensionsOf(kViewerDialogList), editorListed);
    EXPECT_EQ(ImageExtensionsOf(kViewerDialogList).size(), 18u);

    // Dropping the editor's last offer must give exactly the viewer's offers, which holds only
    // while Ico is the editor's last save format, as the final check confirms.
    std::vector<const TImageFormatRow*> editorOffered = SaveFormats(kImageDialogList);
    editorOffered.pop_back();
    EXPECT_EQ(SaveFormats(kViewerDialogList), editorOffered);
    EXPECT_EQ(SaveFormats(kImageDialogList).back()->Format, TImageFormat::Ico);
}

}  // namespace
}  // namespace kn
