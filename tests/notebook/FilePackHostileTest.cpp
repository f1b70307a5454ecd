/*
 * Checks that UnpackFiles refuses damaged or hostile packs without writing anything outside its
 * target folder. Each case is built byte by byte with PackBytes and written into a fresh temporary
 * folder, then unpacked into an "out" subfolder. The test expects an Error that names the pack's
 * path. Afterwards the temporary folder must hold only "out" and the pack, "out" must hold only
 * the entries read before the bad one, and the absolute target must not exist. Two more tests
 * check that a failing entry leaves an existing subfolder, or a file of the same name, as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>

#include "notebook/FilePack.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::PackBytes;

// The fixed seed 7 gives the same bytes on every run. Random bytes barely deflate, so the stream
// is about as long as the data, and cutting a few bytes off the end lands inside real stream data.
std::string Noise(size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    return bytes;
}

// One entry with the given name length, name and size fields in front of the stream of "hello".
std::string Entry(int32_t nameLength, std::string_view name, int32_t size) {
    // The stream always inflates to "hello", so a size of 5 is the only one that agrees with it;
    // the cases pass other sizes to make the field and the stream disagree.
    return PackBytes()
        .Int32(nameLength)
        .Raw(name)
        .Int32(size)
        .Raw(test::ZlibCompress("hello"))
        .Bytes();
}

std::string Named(std::string_view name) {
    // The name length field matches the name and the size matches "hello", so only the name itself
    // can make this entry bad.
    return Entry(static_cast<int32_t>(name.size()), name, 5);
}

std::string Cut(std::string bytes, size_t count) {
    // count must be at most bytes.size().
    bytes.resize(bytes.size() - count);
    return bytes;
}

std::string FlipLast(std::string bytes) {
    // In a pack whose last entry is a zlib stream, the last byte belongs to the stream's Adler-32
    // check value, so the data still inflates but the check fails.
    bytes.back() ^= 0x01;
    return bytes;
}

struct Hostile {
    const char* what;
    std::string pack;
    // Names expected in "out" after the failure: entries that were fully written before the bad
    // one was reached.
    std::set<std::string> kept;  // entries before the bad one, which stay
};

TEST(FilePackHostileTest, EachBadPackIsRefusedAndNothingLandsOutsideTheFolder) {
    const std::string stream = test::ZlibCompress("hello");
    // An absolute entry name aims at a folder of the test's own, never at a shared place.
    test::TempDir elsewhere;
    // A file named "x" in a second temporary folder; the absolute-name case points there, and the
    // check after each case proves it was never created.
    const std::string absoluteTarget = elsewhere.File("x");
    std::string badHeader = stream;
    // The first zlib byte holds the compression method in its low nibble; 0 is no method zlib
    // accepts, so the header itself is bad while the rest of the stream is intact.
    badHeader[0] = 0x00;
    // In "name length past the end by one", 6 is declared but only the 5 bytes of "a.txt" follow.
    // "Pack ends inside the count" holds 2 of the count's 4 bytes. INT32_MIN is the field whose
    // bytes read as 2^31 unsigned. In "count larger than the entries", one whole entry precedes
    // the end, so it stays.
    const Hostile cases[] = {
        {"parent-folder name", PackBytes().Int32(1).Raw(Named("../x")).Bytes(), {}},
        {"name with a slash", PackBytes().Int32(1).Raw(Named("a/b")).Bytes(), {}},
        {"name with a backslash", PackBytes().Int32(1).Raw(Named("a\\b")).Bytes(), {}},
        {"absolute name", PackBytes().Int32(1).Raw(Named(absoluteTarget)).Bytes(), {}},
        {"empty name", PackBytes().Int32(1).Raw(Named("")).Bytes(), {}},
        {"name \".\"", PackBytes().Int32(1).Raw(Named(".")).Bytes(), {}},
        {"name \"..\"", PackBytes().Int32(1).Raw(Named("..")).Bytes(), {}},
        {"NUL in the name", PackBytes().Int32(1).Raw(Named(std::string("a\0b", 3))).Bytes(), {}},
        {"name length past the end", PackBytes().Int32(1).Int32(1000).Raw("abc").Bytes(), {}},
        {"name length past the end by one", PackBytes().Int32(1).Int32(6).Raw("a.txt").Bytes(), {}},
        {"negative name length", PackBytes().Int32(1).Raw(Entry(-4, "a.txt", 5)).Bytes(), {}},
        {"name longer than a file name",
         PackBytes().Int32(1).Raw(Named(std::string(300, 'a'))).Bytes(),
         {}},
        {"negative size", PackBytes().Int32(1).Raw(Entry(5, "a.txt", -1)).Bytes(), {}},
        {"size 2^31 and more", PackBytes().Int32(1).Raw(Entry(5, "a.txt", INT32_MIN)).Bytes(), {}},
        {"largest size, short stream",
         PackBytes().Int32(1).Raw(Entry(5, "a.txt", INT32_MAX)).Bytes(),
         {}},
        {"stream shorter than its size",
         PackBytes().Int32(1).Raw(Entry(5, "a.txt", 6)).Bytes(),
         {}},
        {"stream longer than its size", PackBytes().Int32(1).Raw(Entry(5, "a.txt", 4)).Bytes(), {}},
        {"size 0, stream with data", PackBytes().Int32(1).Raw(Entry(5, "a.txt", 0)).Bytes(), {}},
        {"truncated stream",
         Cut(PackBytes().Int32(1).Entry("a.txt", Noise(100000)).Bytes(), 10),
         {}},
        {"truncated check value", Cut(PackBytes().Int32(1).Entry("a.txt", "hello").Bytes(), 1), {}},
        {"damaged check value", FlipLast(PackBytes().Int32(1).Entry("a.txt", "hello").Bytes()), {}},
        {"damaged stream header",
         PackBytes().Int32(1).Int32(5).Raw("a.txt").Int32(5).Raw(badHeader).Bytes(),
         {}},
        {"no stream at all", PackBytes().Int32(1).Int32(5).Raw("a.txt").Int32(0).Bytes(), {}},
        {"pack ends inside the count", std::string("\x01\x00", 2), {}},
        {"pack ends inside the size",
         PackBytes().Int32(1).Int32(5).Raw("a.txt").Raw("\x05").Bytes(),
         {}},
        {"count larger than the entries",
         PackBytes().Int32(1000000).Entry("a.txt", "a").Bytes(),
         {"a.txt"}},
        {"good entry, then a bad one",
         PackBytes().Int32(2).Entry("good.txt", "ok").Raw(Named("../evil")).Bytes(),
         {"good.txt"}},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case keeps one case's leftovers from hiding or faking another's.
        test::TempDir dir;
        const std::string out = dir.File("out");
        mkdir(out.c_str(), 0700);
        const std::string packPath = dir.File("p.kvb");
        test::WriteFileBytes(packPath, c.pack);
        try {
            UnpackFiles(packPath, out);
            // ADD_FAILURE rather than FAIL, so the folder checks below still run and the loop goes
            // on to the next case.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(packPath), std::string::npos) << e.what();
        }
        // Nothing beside "out" and the pack: no temporary file, and no entry such as "../x"
        // resolved into the parent folder.
        EXPECT_EQ(test::FolderNames(dir.Path()), (std::set<std::string>{"out", "p.kvb"}));
        EXPECT_EQ(test::FolderNames(out), c.kept);
        EXPECT_FALSE(test::PathExists(absoluteTarget));
    }
}

// out/sub already exists and holds a file; an entry named "sub" must fail and leave both the
// folder and its file as they were.
TEST(FilePackHostileTest, EntryNamedLikeASubfolderLeavesTheSubfolder) {
    test::TempDir dir;
    const std::string out = dir.File("out");
    mkdir(out.c_str(), 0700);
    mkdir(JoinPath(out, "sub").c_str(), 0700);
    test::WriteFileBytes(JoinPath(out, "sub/inside.txt"), "inside");
    test::WriteFileBytes(dir.File("p.kvb"), PackBytes().Int32(1).Entry("sub", "x").Bytes());
    EXPECT_THROW(UnpackFiles(dir.File("p.kvb"), out), Error);
    EXPECT_EQ(test::FolderNames(out), std::set<std::string>{"sub"});
    EXPECT_EQ(test::ReadFileBytes(JoinPath(out, "sub/inside.txt")), "inside");
}

// The 50000 noise bytes lose their last 100 bytes, so the stream fails partway through. The old
// a.txt still holds "before", and no other name appears in the folder.
TEST(FilePackHostileTest, FailedEntryKeepsTheFileItWouldHaveReplaced) {
    test::TempDir dir;
    const std::string out = dir.File("out");
    mkdir(out.c_str(), 0700);
    test::WriteFileBytes(JoinPath(out, "a.txt"), "before");
    test::WriteFileBytes(dir.File("p.kvb"),
                         Cut(PackBytes().Int32(1).Entry("a.txt", Noise(50000)).Bytes(), 100));
    EXPECT_THROW(UnpackFiles(dir.File("p.kvb"), out), Error);
    EXPECT_EQ(test::FolderNames(out), std::set<std::string>{"a.txt"});
    EXPECT_EQ(test::ReadFileBytes(JoinPath(out, "a.txt")), "before");
}

}  // namespace
}  // namespace kn
