#pragma once

#include <cstdint>

namespace kn {

// TIFF field type codes.
enum TiffType : uint16_t {
    kTiffByte = 1,
    kTiffAscii = 2,
    kTiffShort = 3,
    kTiffLong = 4,
    kTiffRational = 5,
    kTiffSByte = 6,
    kTiffUndefined = 7,
    kTiffSShort = 8,
    kTiffSLong = 9,
    kTiffSRational = 10,
    kTiffFloat = 11,
    kTiffDouble = 12,
};

// Bytes per value of a TIFF type; type 0 and unknown types count as one byte.
constexpr int TiffTypeSize(uint16_t type) {
    switch (type) {
        case kTiffShort:
        case kTiffSShort:
            return 2;
        case kTiffLong:
        case kTiffSLong:
        case kTiffFloat:
            return 4;
        case kTiffRational:
        case kTiffSRational:
        case kTiffDouble:
            return 8;
        default:
            return 1;
    }
}

// Width of one number inside a value of the type, for byte-order conversion: a RATIONAL is two
// 4-byte numbers, bytes and text are not numbers at all (1).
constexpr int TiffTypeElementSize(uint16_t type) {
    switch (type) {
        case kTiffRational:
        case kTiffSRational:
            return 4;
        default:
            return TiffTypeSize(type);
    }
}

}  // namespace kn
