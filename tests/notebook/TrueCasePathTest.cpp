/*
 * Tests TrueCasePath, which rewrites each element of a path in the case found on disk, and
 * DiskFileName, which does the same for one name in one folder. Elements that match nothing, or
 * that sit below a missing folder or a file, are kept as given.
 */
#include "notebook/TrueCasePath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/base/Paths.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

TEST(TrueCasePathTest, EachElementIsSpelledAsOnDisk) {
    test::TempDir dir;
    const std::string& root = dir.Path();
    mkdir(dir.File("Photos").c_str(), 0700);
    mkdir(dir.File("Photos/Москва").c_str(), 0700);
    test::WriteFileBytes(dir.File("Photos/Москва/Day1.kvb"), "x");
    test::WriteFileBytes(dir.File("Trip.kvb"), "x");
    test::WriteFileBytes(dir.File("a.kvb"), "x");
    test::WriteFileBytes(dir.File("A.kvb"), "x");
    test::WriteFileBytes(dir.File("b.KVB"), "x");
    // Pairs that differ only in case, to show which spelling is picked when more than one matches.
    test::WriteFileBytes(dir.File("B.kvb"), "x");

    struct Row {
        std::string path;
        std::string want;
    };
    const Row rows[] = {
        {root + "/trip.kvb", root + "/Trip.kvb"},
        {root + "/PHOTOS/москва/DAY1.KVB", root + "/Photos/Москва/Day1.kvb"},
        {root + "/./photos/../TRIP.KVB", root + "/Trip.kvb"},
        {root + "//photos///", root + "/Photos"},
        {root + "/photos/NoSuch/file.kvb", root + "/Photos/NoSuch/file.kvb"},
        {root + "/Trip.kvb/x", root + "/Trip.kvb/x"},
        // An exact match wins; among case variants the first in byte order.
        {root + "/a.kvb", root + "/a.kvb"},
        {root + "/A.KVB", root + "/A.kvb"},
        {root + "/b.kvb", root + "/B.kvb"},
        {"/../..", "/"},
        {"/", "/"},
    };
    for (const Row& row : rows) {
        // Every row is absolute, so the second argument, the folder a relative path starts from,
        // is never used here.
        EXPECT_EQ(TrueCasePath(row.path, "/nowhere"), row.want) << row.path;
    }
    // A relative path starts at the current folder.
    EXPECT_EQ(TrueCasePath("photos/москва", root), root + "/Photos/Москва");
    // Climbs to the parent folder and back in by name, so ".." is resolved before the spelling is
    // looked up.
    EXPECT_EQ(TrueCasePath("../" + FileNameOf(root) + "/TRIP.kvb", root), root + "/Trip.kvb");
    // An empty path gives the starting folder itself.
    EXPECT_EQ(TrueCasePath("", root), root);
}

TEST(TrueCasePathTest, DiskFileNameKeepsANameThatNothingMatches) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File("Trip.kvb"), "x");
    EXPECT_EQ(DiskFileName(dir.Path(), "TRIP.kvb"), "Trip.kvb");
    EXPECT_EQ(DiskFileName(dir.Path(), "other.kvb"), "other.kvb");
    // The folder is missing, so the name comes back as given.
    EXPECT_EQ(DiskFileName(dir.File("missing"), "Trip.kvb"), "Trip.kvb");
}

}  // namespace
}  // namespace kn
