#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "metadata/ImageParams.h"
#include "metadata/IptcText.h"

namespace kn {

// The header row of the three metadata grids.
inline constexpr std::string_view kGridNameHeader = "Property name";
inline constexpr std::string_view kGridValueHeader = "Value";

// How a field's value is turned into the text of its cell.
enum class GridValueForm : uint8_t {
    Text,        // the stored text (UTF-8 or Windows-1251)
    Integer,     // decimal
    Number,      // FormatGeneralFloat
    Wide,        // UTF-16 text as stored, zero characters included
    WideToZero,  // UTF-16 text up to its first zero character (the XP fields)
    Exposure,    // FormatExposureTime followed by " sec"
};

using ExifGridMember = std::variant<std::string TImageParams::*, std::u16string TImageParams::*,
                                    double TImageParams::*, int32_t TImageParams::*>;

// One data row of the EXIF grid (grid row = index + 1). Editing writes back exactly the
// editable rows.
struct ExifGridRow {
    std::string_view label;
    ExifGridMember member;
    GridValueForm form;
    bool editable;
};

extern const std::array<ExifGridRow, 47> kExifGridRows;

using GpsGridMember = std::variant<std::string TImageParams::*, double TImageParams::*,
                                   std::array<double, 3> TImageParams::*>;

// One data row of the GPS grid, all read-only; a three-part field takes three rows, `part`
// naming the element (degrees or hours 0, minutes 1, seconds 2).
struct GpsGridRow {
    std::string_view label;
    GpsGridMember member;
    int part;
};

extern const std::array<GpsGridRow, 38> kGpsGridRows;

// The two cells of a data row as UTF-8 text: metadata text is read as UTF-8 when its bytes are
// well-formed UTF-8 and as Windows-1251 otherwise, UTF-16 fields are converted without loss.
struct GridRowText {
    std::string label;
    std::string value;
    bool operator==(const GridRowText&) const = default;
};

// The 47 rows of the EXIF grid for a record; numbers use `decimalSeparator`.
std::vector<GridRowText> ExifGridTexts(const TImageParams& params,
                                       std::string_view decimalSeparator);

// The 38 rows of the GPS grid for a record.
std::vector<GridRowText> GpsGridTexts(const TImageParams& params,
                                      std::string_view decimalSeparator);

// The value cell of an IPTC grid row: the text of the first item of the dataset, and that of
// every later item of the same dataset after "; " (keywords a, b, c show as "a; b; c"), read
// by the IPTC character-set rule (IptcText.h).
std::string IptcCellText(const TIPTCInfoList& list, int record, int dataset);
// The same with the list's reading worked out once (IptcTextReadingOf).
std::string IptcCellText(const TIPTCInfoList& list, int record, int dataset,
                         const TIptcTextReading& reading);

// The 31 rows of the IPTC grid: the names of IptcItems and their values.
std::vector<GridRowText> IptcGridTexts(const TIPTCInfoList& list);

// The label column of the IPTC grid alone, as it stands before the first selection and after
// Clear All.
std::vector<std::string> IptcGridLabels();

}  // namespace kn
