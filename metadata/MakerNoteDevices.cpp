/*
 * Holds a fixed table of maker-note device rows, each pairing a raw-byte signature with three
 * small kind codes; the table is built once on the first call and handed out as a span over static
 * storage.
 */
#include <string_view>

#include "metadata/MakerNote.h"

namespace kn {

namespace {

using namespace std::string_view_literals;

// Copies the signature into an owned string, keeping any embedded zero bytes the view's length
// covers.
TMakerNoteDeviceInfo Row(std::string_view signature, uint8_t offsetBase, uint8_t headerKind,
                         uint8_t byteOrderKind) {
    TMakerNoteDeviceInfo info;
    info.Signature = std::string(signature);
    info.OffsetBase = offsetBase;
    info.HeaderKind = headerKind;
    info.ByteOrderKind = byteOrderKind;
    return info;
}

}  // namespace

std::span<const TMakerNoteDeviceInfo> MakerNoteDeviceTable() {
    // Signatures hold zero bytes, hence the string_view literals with explicit lengths.
    static const TMakerNoteDeviceInfo table[] = {
        Row("SONY CAM \0\0\0"sv, 0, 0, 0),     Row("SONY DSC \0\0\0"sv, 0, 0, 0),
        Row("Nikon\0\x02\x10\0\0"sv, 1, 1, 1), Row("QVC\0\0\0"sv, 0, 0, 3),
        Row("EPSON\0\x01\0"sv, 0, 0, 0),       Row("Nikon\0\x01\0"sv, 0, 0, 0),
        Row("Panasonic\0\0\0"sv, 0, 0, 0),     Row("FUJIFILM"sv, 1, 2, 2),
    };
    // The static array lives for the whole program, so the returned span stays valid.
    return table;
}

}  // namespace kn
