#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "notebook/PackLayout.h"
#include "notebook/PackWriter.h"
#include "notebook/PooledDeflater.h"
#include "tests/notebook/PackBytes.h"

namespace kn {
namespace {

std::vector<unsigned char> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// A pack of one small entry, the entry under test and one more small entry.
std::string PackWith(size_t largeEntries, const std::string& contents, bool open, size_t chunk) {
    std::string pack;
    PackWriter writer([&pack](const unsigned char* data,
                              size_t n) { pack.append(reinterpret_cast<const char*>(data), n); },
                      3, largeEntries);
    writer.AddBytes("before.txt", Bytes("one line\r\n"));
    uint64_t size = 0;
    uint64_t offset = 0;
    if (open) {
        writer.BeginOpen("CompImage.spt");
        for (size_t at = 0; at < contents.size(); at += chunk) {
            const size_t n = std::min(chunk, contents.size() - at);
            writer.AddToOpen(reinterpret_cast<const unsigned char*>(contents.data()) + at, n);
        }
        size = writer.EndOpen();
        offset = writer.OpenSizeOffset();
    } else {
        writer.AddBytes("CompImage.spt", Bytes(contents));
    }
    writer.AddBytes("after.txt", Bytes("two\r\n"));
    writer.Finish();
    if (open) {
        EXPECT_EQ(size, contents.size());
        pack::PutInt32(reinterpret_cast<unsigned char*>(pack.data() + offset),
                       static_cast<int32_t>(size));
    }
    return pack;
}

// An entry given bit by bit, its size written afterwards, makes the very bytes of the same entry
// given at once: whole or in pieces alike, on either side of every size where the choice
// between them changes, and whatever the bits it comes in.
TEST(PackWriterTest, AnEntryGivenBitByBitIsPackedAsTheSameEntryGivenAtOnce) {
    constexpr size_t kPiece = kDeflatePieceSize;
    struct Case {
        size_t size;
        size_t largeEntries;
        size_t chunk;
    };
    const Case cases[] = {
        {0, 1, 1000},
        {1, 1, 1000},
        {kPiece - 1, 1, 4096},
        {kPiece, 1, kPiece},
        {kPiece + 1, 1, 7777},
        {3 * kPiece, 1, 65536},
        {3 * kPiece + 5, 1, 3 * kPiece + 5},
        {2 * kPiece + 17, 1, 1},
        // Enough large entries that one up to kWholeStreamLimit is compressed whole.
        {3 * kPiece + 5, 64, 100000},
        {kPiece + 1, 64, kPiece},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, " + std::to_string(c.largeEntries) +
                     " large entries, in bits of " + std::to_string(c.chunk));
        const std::string contents = test::Noise(c.size, c.size + 7);
        const std::string atOnce = PackWith(c.largeEntries, contents, false, 0);
        EXPECT_EQ(PackWith(c.largeEntries, contents, true, c.chunk), atOnce);
        const auto entries = test::PackEntries(atOnce);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[1].first, "CompImage.spt");
        EXPECT_TRUE(entries[1].second == contents);
    }
}

}  // namespace
}  // namespace kn
