// The EXIF thumbnail's decode: the pixels it gives for thumbnails made here are pinned, so a
// faster decode path cannot drift from the one the program has always had, and decodes one after
// another (also after a damaged one) do not influence each other.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "metadata/ThumbnailJpeg.h"
#include "metadata/TiffThumbnail.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {
namespace {

// A picture with smooth gradients, hard edges and fine noise, so every part of the decoder
// (chroma upsampling, the inverse transform, edge blocks) leaves its trace in the pixels.
TImageBitmap Pattern(int width, int height, uint32_t seed) {
    TImageBitmap b(width, height, TPixelFormat::Rgb24);
    uint32_t s = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.Row(y);
        for (int x = 0; x < width; ++x) {
            s = s * 1664525u + 1013904223u;
            const int noise = static_cast<int>(s >> 28);
            const bool edge = ((x / 9) + (y / 7)) % 2 == 0;
            row[3 * x] = static_cast<uint8_t>(x * 255 / width + noise);
            row[3 * x + 1] = static_cast<uint8_t>(edge ? 200 - noise : 40 + noise);
            row[3 * x + 2] = static_cast<uint8_t>(y * 255 / height);
        }
    }
    return b;
}

uint64_t PixelHash(const TImageBitmap& image) {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint8_t byte) {
        h ^= byte;
        h *= 1099511628211ull;
    };
    for (int y = 0; y < image.Height(); ++y) {
        const uint8_t* row = image.Row(y);
        for (int x = 0; x < image.Width() * 3; ++x) {
            mix(row[x]);
        }
    }
    return h;
}

struct PinnedThumbnail {
    int width;
    int height;
    int quality;
    uint64_t hash;
};

// Hashes taken from the decoder as it was before it reused its libjpeg state.
const PinnedThumbnail kPinned[] = {
    {160, 120, 80, 15642884139769511538ull},
    {157, 101, 95, 1917105070796854089ull},
    {64, 160, 60, 5174573906743641178ull},
};

TEST(JpegThumbnailTest, DecodedPixelsStayAsPinned) {
    for (const PinnedThumbnail& p : kPinned) {
        const std::vector<uint8_t> jpeg = EncodeThumbnailJpeg(
            Pattern(p.width, p.height, static_cast<uint32_t>(p.width)), p.quality);
        TImageBitmap image;
        ASSERT_TRUE(DecodeThumbnailJpeg(jpeg, image)) << p.width << " x " << p.height;
        EXPECT_EQ(image.Width(), p.width);
        EXPECT_EQ(image.Height(), p.height);
        EXPECT_EQ(PixelHash(image), p.hash) << p.width << " x " << p.height;
    }
}

TEST(JpegThumbnailTest, DecodesDoNotInfluenceEachOther) {
    const std::vector<uint8_t> a = EncodeThumbnailJpeg(Pattern(160, 120, 1), 80);
    const std::vector<uint8_t> b = EncodeThumbnailJpeg(Pattern(64, 160, 2), 60);
    std::vector<uint8_t> damaged = a;
    damaged.resize(damaged.size() / 2);
    // libjpeg refuses this one inside its header reading: 12-bit samples.
    std::vector<uint8_t> twelveBit = a;
    for (size_t i = 0; i + 4 < twelveBit.size(); ++i) {
        if (twelveBit[i] == 0xFF && twelveBit[i + 1] == 0xC0) {
            twelveBit[i + 4] = 12;
            break;
        }
    }
    std::vector<uint8_t> notJpeg(200, 0x42);

    TImageBitmap first;
    ASSERT_TRUE(DecodeThumbnailJpeg(a, first));
    const uint64_t firstHash = PixelHash(first);

    TImageBitmap image;
    ASSERT_TRUE(DecodeThumbnailJpeg(b, image));
    EXPECT_EQ(image.Width(), 64);
    const TImageBitmap before = image.Clone();
    for (std::vector<uint8_t>* refused : {&twelveBit, &notJpeg}) {
        EXPECT_FALSE(DecodeThumbnailJpeg(*refused, image));
        EXPECT_EQ(image.Width(), 64);
        EXPECT_EQ(PixelHash(image), PixelHash(before)) << "a refused thumbnail leaves the bitmap";
    }
    // A truncated thumbnail may or may not decode partly; either way the next decode is whole.
    TImageBitmap partial;
    DecodeThumbnailJpeg(damaged, partial);

    TImageBitmap again;
    ASSERT_TRUE(DecodeThumbnailJpeg(a, again));
    EXPECT_EQ(again.Width(), 160);
    EXPECT_EQ(again.Height(), 120);
    EXPECT_EQ(PixelHash(again), firstHash);
}

}  // namespace
}  // namespace kn
