/*
 * Checks how the XMP block code tells a standard XMP block from other payloads and where its
 * packet starts. It also checks that a payload it does not recognize leaves the parameters
 * untouched, and that a built block carries the packet unchanged.
 */
#include "metadata/XmpBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kn {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

TEST(XmpBlock, Recognition) {
    // The 28-character namespace with its terminating zero is 29 bytes, so a packet behind it
    // starts at 29.
    const std::string id = "http://ns.adobe.com/xap/1.0/"s + '\0';
    const struct {
        const char* name;
        std::string payload;
        std::optional<size_t> packetAt;
    } rows[] = {
        {"the identifier alone", id, std::nullopt},
        {"one packet byte", id + "x", 29},
        {"another version path", "http://ns.adobe.com/xap/2.5.1/"s + '\0' + "<x/>", 31},
        {"no zero behind the prefix", "http://ns.adobe.com/xap/1.0/<x:xmpmeta/>", std::nullopt},
        {"extended XMP", "http://ns.adobe.com/xmp/extension/"s + '\0' + "0123456789", std::nullopt},
        {"EXIF", "Exif\0\0II*\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"s, std::nullopt},
        {"the zero at the very end", "http://ns.adobe.com/xap/1.0/x"s + '\0', 30},
    };
    for (const auto& r : rows) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(r.payload.data());
        EXPECT_EQ(IsXmpBlock(bytes, r.payload.size()), r.packetAt) << r.name;
        TImageParams params;
        params.XmpPacket = "old";
        // The preset "old" shows that a payload that is not recognized leaves XmpPacket as it was.
        EXPECT_EQ(LoadXmpBlock(bytes, r.payload.size(), params), r.packetAt.has_value()) << r.name;
        EXPECT_EQ(params.XmpPacket, r.packetAt ? r.payload.substr(*r.packetAt) : std::string("old"))
            << r.name;
    }
}

TEST(XmpBlock, PacketRoundTripsByteForByte) {
    TImageParams params;
    // The string-literal suffix keeps the embedded zero, so the packet holds a zero and a 0xFF
    // byte that must both survive.
    params.XmpPacket = "<x:xmpmeta>\0\xFF\x01 inside</x:xmpmeta>"s;
    const std::vector<uint8_t> block = BuildXmpBlock(params);
    // 29 header bytes: the namespace's 28 characters and one zero.
    ASSERT_EQ(block.size(), params.XmpPacket.size() + 29);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 28), kXmpNamespace);
    EXPECT_EQ(block[28], 0);
    TImageParams back;
    ASSERT_TRUE(LoadXmpBlock(block.data(), block.size(), back));
    EXPECT_EQ(back.XmpPacket, params.XmpPacket);
}

}  // namespace
}  // namespace kn
