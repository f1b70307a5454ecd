#pragma once

// The XMP properties that hold the same values as IPTC datasets and EXIF text fields (the
// mapping photo programs share), and keeping a record's XMP packet in step with edits of them.
// Only properties the packet already holds change; no packet is ever created.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "metadata/ImageParams.h"
#include "metadata/XmpProperties.h"

namespace kn {

struct TIptcXmpTwin {
    int32_t Record;
    int32_t Dataset;
    TXmpPropertyName Property;
};
extern const std::array<TIptcXmpTwin, 14> kIptcXmpTwins;

struct TExifXmpTwin {
    std::string TImageParams::*Field;
    TXmpPropertyName Property;
};
extern const std::array<TExifXmpTwin, 7> kExifXmpTwins;

// The twins of one IPTC dataset take `values` (UTF-8); no values removes them.
void UpdateIptcXmpTwins(TImageParams& record, int32_t iptcRecord, int32_t dataset,
                        const std::vector<std::string>& values);

// The twins of one EXIF text field take `text` (UTF-8); an empty text removes them.
void UpdateExifXmpTwins(TImageParams& record, std::string TImageParams::*field,
                        const std::string& text);

// After the IPTC list, or the EXIF fields, were cleared: removes their twins, each unless a value
// the record still holds on the other side is its twin too (the IPTC caption and the EXIF image
// description share dc:description), so that XMP keeps what the file still says.
void ClearIptcXmpTwins(TImageParams& record);
void ClearExifXmpTwins(TImageParams& record);

}  // namespace kn
