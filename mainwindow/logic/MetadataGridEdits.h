#pragma once

// Reading the EXIF and IPTC grids back into parameter records: what EXIF Save Changes and IPTC
// Save Changes store.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "metadata/ImageParams.h"

namespace kn {

// How the value cell of an editable EXIF row is read.
enum class ExifCellReading : uint8_t {
    Text,     // single-byte (Windows-1251) text, stored as typed
    Integer,  // ReadGridInteger: anything that is no whole 32-bit number gives 0
    Number,   // ReadGridDecimal: anything that is no number is an error
    Decimal,  // ReadGridDecimal: anything that is no number gives 0
    Wide,     // UTF-16 text
};

// Where a row's value goes: a text field directly, a number through its setter (which keeps the
// present-tag set, the DPI or TiffOrientation in step).
using ExifCellStore = std::variant<std::string TImageParams::*, std::u16string TImageParams::*,
                                   void (TImageParams::*)(int32_t), void (TImageParams::*)(double)>;

// One editable row of the EXIF grid; `row` counts from the header row 0.
struct ExifGridEdit {
    int row;
    ExifCellReading reading;
    ExifCellStore store;
};

// The editable rows in ascending order, as EXIF Save Changes stores them.
extern const std::array<ExifGridEdit, 22> kExifGridEdits;

// Reads the value cells of the editable rows into `params`, in row order: `cells` holds the
// value cells of rows 1 to 47 as UTF-8, `decimalSeparator` is the one the grid shows numbers
// with. A value equal to an optional field's absent value takes the field's tag out of the
// present-tag set. A cell that still shows what the grid showed for the record leaves its field
// as it is, so that what the user did not touch is kept exactly (a number the grid shows with 15
// digits, an XP text after its terminating zero, bytes the code page leaves undefined).
//
// Every cell is read before anything is stored: on an error the record is unchanged. Raises
// kn::Error when the FNumber cell holds no number ("'<text>' is not a valid floating point
// value") and when a text cell holds a character outside Windows-1251.
void ExifGridToParams(std::span<const std::string> cells, std::string_view decimalSeparator,
                      TImageParams& params);

// Cuts the text at every ";" into pieces with the characters up to code 32 (spaces, control
// characters) trimmed from both ends: "a; b;; c" gives a, b, an empty piece and c. No piece
// follows a final ";". The callers skip the empty pieces.
std::vector<std::string> SplitOnSemicolon(std::string_view text);

// One IPTC item as IPTC Save Changes stores it: its numbers and its Windows-1251 bytes.
struct IptcGridItem {
    int record = 0;
    int dataset = 0;
    std::string bytes;
    bool operator==(const IptcGridItem&) const = default;
};

// The items of the 31 value cells of the IPTC grid (`cells`, UTF-8): every piece of a cell that
// is not empty, as an item of that row's dataset, in the order of the rows and, within a row, of
// the pieces. Raises kn::Error, naming the row, when a piece has a character outside
// Windows-1251.
std::vector<IptcGridItem> IptcGridItems(std::span<const std::string> cells);

// Makes `list` hold exactly `items`, marked as changed by the user, so that the next JPEG save
// rebuilds or removes the image's IPTC segment.
void StoreIptcItems(const std::vector<IptcGridItem>& items, TIPTCInfoList& list);

}  // namespace kn
