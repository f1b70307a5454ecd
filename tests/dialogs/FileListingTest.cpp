/*
 * Checks ListFolderFiles and ImageIconIndex. The listing takes a folder and a predicate on names
 * and returns the plain files that pass, sorted without regard to case. The icon index depends
 * only on a name's last extension, in any case.
 */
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

TEST(FileListingTest, ListsFilesOnlySortedIgnoringCase) {
    test::TempDir dir;
    // .h.kvb is hidden, sub.kvb is a folder and link.kvb links to that folder, so none of the
    // three is listed, even by the predicate that accepts every name. B.kvb and b.kvb tie without
    // case and come out uppercase first.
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
        {"o.tga", 9},      {"p.pcx", 11},    {"q.tif", 10}, {"r.TIFF", 10}, {"jpg", -1},
        {"s.jpg.txt", -1}, {"t.txt.jpg", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageIconIndex(QString::fromLatin1(c.name)), c.icon) << c.name;
    // 19 is the number of distinct extensions given an icon in the table above.
    EXPECT_EQ(ImageExtensionsOf(kImageDialogList).size(), 19u);
}

}  // namespace
}  // namespace kn
