#pragma once

// The content hash of the files of a viewer's runtime: XXH3 with 128 bits, fast enough that a
// whole unpacked runtime is read and checked in a few hundredths of a second. It guards against
// damage (a disk error, a partial copy, a changed byte), not against someone who may write the
// user's own files anyway. Header-only, so that the stub carries it without a library.
#include <cstddef>
#include <string>

#define XXH_INLINE_ALL
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace kn {

// The hash's length in the pack, in bytes, and as text in the unpacked runtime's manifest.
inline constexpr size_t kContentHashSize = 16;
inline constexpr size_t kContentHashTextSize = 2 * kContentHashSize;

// Hashes bytes given piece by piece.
class ContentHasher {
public:
    ContentHasher() : state_(XXH3_createState()) { XXH3_128bits_reset(state_); }
    ~ContentHasher() { XXH3_freeState(state_); }
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;

    void Add(const void* data, size_t size) { XXH3_128bits_update(state_, data, size); }

    // The hash of what was added, as kContentHashSize bytes (the canonical, big-endian form).
    std::string Bytes() const {
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_));
        return std::string(reinterpret_cast<const char*>(canonical.digest), sizeof canonical);
    }

private:
    XXH3_state_t* state_;
};

// The hash's bytes as lowercase hexadecimal digits.
inline std::string ContentHashText(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text.push_back(kDigits[c >> 4]);
        text.push_back(kDigits[c & 15]);
    }
    return text;
}

}  // namespace kn
