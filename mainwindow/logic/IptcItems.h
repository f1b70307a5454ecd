#pragma once

#include <array>
#include <string_view>

namespace kn {

// What a value of an IPTC grid row must look like, beyond its length.
enum class IptcValueForm : unsigned char {
    Text,
    Date,              // CCYYMMDD, a date that exists
    DateMaybeInexact,  // the same, or with 00 for a month or day that is not known
    Time,              // HHMMSS followed by the offset from UTC, +HHMM or -HHMM
    Urgency,           // one digit, 1 (most urgent) to 8 (least urgent)
    ObjectCycle,       // a (morning), b (evening) or c (both)
};

// One IPTC dataset that the IPTC grid shows and that its Save Changes writes.
struct iptc_item {
    int record;
    int dataset;
    std::string_view name;  // single-byte (Windows-1251) text
    int maxBytes;           // the dataset's longest value by the IPTC standard, in bytes
    bool repeatable;        // the standard lets the dataset occur more than once
    IptcValueForm form;
};

// The IPTC grid's rows: row N of the grid is entry N - 1.
extern const std::array<iptc_item, 31> IptcItems;

}  // namespace kn
