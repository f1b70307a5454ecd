// The rules a reader of untrusted packs applies on top of the format: entries it does not want
// are never written, texts have size and line limits checked before their bytes land, bombs are
// stopped, and nothing is written that would not fit the disk.
#include <gtest/gtest.h>

#include <string>

#include "notebook/FilePack.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

using test::PackBytes;

std::string Repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// zlib's stored blocks: incompressible data at the cost of copying it.
std::string StoredStream(std::string_view data) {
    return test::ZlibCompressLevel(data, 0);
}

class UnpackRulesTest : public ::testing::Test {
protected:
    std::string WritePack(const std::string& bytes) {
        const std::string path = dir_.File("in.pack");
        test::WriteFileBytes(path, bytes);
        return path;
    }

    // Unpacks with the rules of a reader that wants "keep.txt" (lines of at most 8 bytes, at most
    // 64 bytes) and "big.bin", and nothing else.
    void Unpack(const std::string& bytes, const FreeSpaceFunction& freeSpace = {}) {
        UnpackOptions options;
        options.ruleFor = [](const std::string& name) {
            if (name == "keep.txt") {
                return EntryRule{true, 64, 8};
            }
            return EntryRule{name == "big.bin"};
        };
        options.freeSpace = freeSpace;
        UnpackFiles(WritePack(bytes), out_.Path(), options);
    }

    // The problem of the refusal of `bytes`, or "" when they unpack.
    std::string Refusal(const std::string& bytes, PackError::Kind kind = PackError::Kind::Damaged,
                        const FreeSpaceFunction& freeSpace = {}) {
        try {
            Unpack(bytes, freeSpace);
        } catch (const PackError& e) {
            EXPECT_EQ(e.GetKind(), kind) << e.what();
            return e.Problem();
        }
        return "";
    }

    test::TempDir dir_;
    test::TempDir out_;
};

TEST_F(UnpackRulesTest, EntriesNobodyWantsAreReadThroughAndNeverWritten) {
    const std::string pack = PackBytes()
                                 .Int32(4)
                                 .Entry("other.jpg", test::Noise(300000, 11))
                                 .Entry("keep.txt", "a\r\nb\r\n")
                                 .Entry("Names.txt", "x")
                                 .Entry("big.bin", test::Noise(1000, 11))
                                 .Bytes();
    Unpack(pack);
    EXPECT_EQ(test::FolderNames(out_.Path()), (std::set<std::string>{"big.bin", "keep.txt"}));
    EXPECT_EQ(test::ReadFileBytes(out_.File("keep.txt")), "a\r\nb\r\n");

    // A skipped entry is still checked: damaged data refuses the pack.
    std::string damaged = PackBytes().Int32(1).Entry("other.jpg", test::Noise(1000, 11)).Bytes();
    damaged.back() ^= 1;
    EXPECT_NE(Refusal(damaged).find("other.jpg"), std::string::npos);
}

TEST_F(UnpackRulesTest, TextLimitsAreCheckedBeforeTheBytesLand) {
    const struct {
        const char* what;
        std::string text;
        bool refused;
    } cases[] = {
        {"lines at the limit", "12345678\r\n12345678\n12345678\r", false},
        {"line one byte over", "12345678\r\n123456789\r\n", true},
        {"last line over without a break", "1\r\n123456789", true},
        {"size at the limit", Repeated("1234567\n", 8), false},
        {"size one byte over", Repeated("1234567\n", 8) + "\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string problem = Refusal(PackBytes().Int32(1).Entry("keep.txt", c.text).Bytes());
        EXPECT_EQ(!problem.empty(), c.refused) << problem;
        EXPECT_EQ(test::PathExists(out_.File("keep.txt")), !c.refused);
        if (!c.refused) {
            EXPECT_EQ(test::ReadFileBytes(out_.File("keep.txt")), c.text);
        }
        std::remove(out_.File("keep.txt").c_str());
    }
    // The size is refused from the size field alone: these data are never inflated.
    const std::string declared =
        PackBytes().Int32(1).EntryWithStream("keep.txt", INT32_MAX, "not a stream").Bytes();
    EXPECT_NE(Refusal(declared).find("more than the 64"), std::string::npos);
}

// A line that crosses the reader's pieces of inflated data is measured whole.
TEST(UnpackLinesTest, LinesAreMeasuredAcrossThePiecesOfInflatedData) {
    test::TempDir dir;
    test::TempDir out;
    constexpr int64_t kLimit = 300000;  // longer than one piece
    UnpackOptions options;
    options.ruleFor = [](const std::string&) { return EntryRule{true, INT32_MAX, kLimit}; };
    const std::string path = dir.File("p");
    for (const int64_t length : {kLimit, kLimit + 1}) {
        const std::string text = std::string(200000, '\n') + std::string(length, 'x') + "\r\n";
        test::WriteFileBytes(path, PackBytes().Int32(1).Entry("t.txt", text).Bytes());
        if (length > kLimit) {
            EXPECT_THROW(UnpackFiles(path, out.Path(), options), PackError);
        } else {
            EXPECT_NO_THROW(UnpackFiles(path, out.Path(), options));
        }
    }
}

TEST_F(UnpackRulesTest, AnEntryThatInflatesOutOfAllProportionIsStoppedAsABomb) {
    constexpr size_t kMiB = size_t{1} << 20;
    // Declared far larger than what the test writes: the reader must stop on its own.
    const std::string bomb =
        PackBytes()
            .Int32(1)
            .EntryWithStream("other.jpg", INT32_MAX, test::ZlibFlood('\0', 65 * kMiB, false))
            .Bytes();
    EXPECT_NE(Refusal(bomb).find("50 times its packed size"), std::string::npos);
    const std::string written =
        PackBytes()
            .Int32(1)
            .EntryWithStream("big.bin", INT32_MAX, test::ZlibFlood('\0', 65 * kMiB, false))
            .Bytes();
    EXPECT_NE(Refusal(written).find("50 times its packed size"), std::string::npos);
    EXPECT_TRUE(test::FolderNames(out_.Path()).empty());

    // Below the floor, however well it packs, and past it when it packs as real photos do.
    const std::string zeros = std::string(63 * kMiB, '\0');
    Unpack(PackBytes()
               .Int32(1)
               .EntryWithStream("big.bin", static_cast<int32_t>(zeros.size()),
                                test::ZlibFlood('\0', zeros.size()))
               .Bytes());
    EXPECT_EQ(test::ReadFileBytes(out_.File("big.bin")), zeros);
    const std::string noise = test::Noise(65 * kMiB, 11);
    Unpack(PackBytes()
               .Int32(1)
               .EntryWithStream("big.bin", static_cast<int32_t>(noise.size()), StoredStream(noise))
               .Bytes());
    EXPECT_EQ(test::ReadFileBytes(out_.File("big.bin")), noise);
}

TEST_F(UnpackRulesTest, AnEntryLargerThanTheFreeSpaceIsRefusedBeforeItIsWritten) {
    const std::string pack =
        PackBytes()
            .Int32(3)
            .Entry("keep.txt", "ok")
            .Entry("other.jpg", test::Noise(5000, 11))  // skipped: takes no room
            .Entry("big.bin", test::Noise(4000, 11))
            .Bytes();
    std::string seenFolder;
    const auto freeSpace = [&](const std::string& folder) {
        seenFolder = folder;
        return uint64_t{3999};
    };
    const std::string problem = Refusal(pack, PackError::Kind::NoSpace, freeSpace);
    EXPECT_NE(problem.find("\"big.bin\" needs"), std::string::npos) << problem;
    EXPECT_EQ(seenFolder, out_.Path());
    EXPECT_EQ(test::FolderNames(out_.Path()), std::set<std::string>{"keep.txt"});

    Unpack(pack, [](const std::string&) { return uint64_t{4000}; });
    EXPECT_EQ(test::FolderNames(out_.Path()), (std::set<std::string>{"big.bin", "keep.txt"}));
}

}  // namespace
}  // namespace kn
