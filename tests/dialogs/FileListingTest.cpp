#include "dialogs/FileListing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <string>

#include "dialogs/ImageFileTypes.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::Q;

TEST(FileListingTest, KilobyteTextRoundsToTwoDecimalsWithHalvesToEven) {
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {1536, "1.5"},
        {1000, "0.98"},
        {2048, "2"},
        {128, "0.12"},
        {0, "0"},
        {-1, "0"},
        {5, "0"},
        {1, "0"},
        {10, "0.01"},
        // 0.125 KB and 0.375 KB: exact halves of a hundredth go to the even hundredth.
        {640, "0.62"},
        {384, "0.38"},
        {1024 * 1024, "1024"},
        // Beyond 2 GiB and 4 GiB the size stays right.
        {int64_t{3} << 30, "3145728"},
        {(int64_t{5} << 30) + 512, "5242880.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KilobyteText(c.bytes, QStringLiteral(".")), QString::fromLatin1(c.text))
            << c.bytes;
    EXPECT_EQ(KilobyteText(1536, QStringLiteral(",")), QStringLiteral("1,5"));
}

TEST(FileListingTest, FileSizeOfAFileAFolderAndNothing) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File("a.kvb"), std::string(1536, 'x'));
    QDir().mkdir(Q(dir.File("sub.kvb")));
    EXPECT_EQ(FileSizeOf(Q(dir.File("a.kvb"))), 1536);
    EXPECT_EQ(FileSizeOf(Q(dir.File("sub.kvb"))), -1);
    EXPECT_EQ(FileSizeOf(Q(dir.File("missing.kvb"))), -1);
}

TEST(FileListingTest, ListsFilesOnlySortedIgnoringCase) {
    test::TempDir dir;
    for (const char* name : {"b.kvb", "A.kvb", "c.txt", "TRIP.KVB", ".h.kvb", "x.exe", "B.kvb"})
        test::WriteFileBytes(dir.File(name), "x");
    QDir().mkdir(Q(dir.File("sub.kvb")));
    QFile::link(Q(dir.File("sub.kvb")), Q(dir.File("link.kvb")));
    const auto kvb = [](const QString& name) { return LowerExtension(name) == ".kvb"; };
    EXPECT_EQ(ListFolderFiles(Q(dir.Path()), kvb),
              (QStringList{"A.kvb", "B.kvb", "b.kvb", "TRIP.KVB"}));
    EXPECT_EQ(ListFolderFiles(Q(dir.Path()), [](const QString& n) { return true; }),
              (QStringList{"A.kvb", "B.kvb", "b.kvb", "c.txt", "TRIP.KVB", "x.exe"}));
    EXPECT_TRUE(ListFolderFiles(Q(dir.File("missing")), kvb).isEmpty());
}

TEST(FileListingTest, ImageIconsByExtension) {
    const struct {
        const char* name;
        int icon;
    } cases[] = {
        {"a.bmp", 2},      {"PHOTO.JPG", 3}, {"b.jpeg", 3}, {"c.jpe", 3},   {"d.jif", 3},
        {"e.jp2", 3},      {"f.J2K", 3},     {"g.jpc", 3},  {"h.j2c", 3},   {"i.png", 4},
        {"j.gif", 5},      {"k.ico", 6},     {"l.emf", 7},  {"m.WMF", 7},   {"n.psd", 8},
        {"o.tga", 9},      {"p.pcx", 11},    {"q.tif", -1}, {"r.tiff", -1}, {"jpg", -1},
        {"s.jpg.txt", -1}, {"t.txt.jpg", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageIconIndex(QString::fromLatin1(c.name)), c.icon) << c.name;
    EXPECT_EQ(kImageFileTypes.size(), 17u);
}

}  // namespace
}  // namespace kn
