#pragma once

#include <array>
#include <string_view>

namespace kn {

// One IPTC dataset that the IPTC grid shows and that its Save Changes writes.
struct iptc_item {
    int record;
    int dataset;
    std::string_view name;  // single-byte (Windows-1251) text
    int maxBytes;           // the dataset's longest value by the IPTC standard, in bytes
};

// The IPTC grid's rows: row N of the grid is entry N - 1.
extern const std::array<iptc_item, 31> IptcItems;

}  // namespace kn
