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

// How the value cell of an editable EXIF row is read. A number row takes a number in its range
// and nothing else; an empty cell stores 0, except in a Number row.
enum class ExifCellReading : uint8_t {
    Text,      // text, stored as typed (UTF-8)
    Integer,   // ReadGridWholeNumber
    Number,    // a decimal or a fraction; an empty cell is refused too
    Decimal,   // a decimal or a fraction
    Wide,      // UTF-16 text
    DateTime,  // text in the EXIF date form (IsExifDateTime), or empty
};

// Where a row's value goes: a text field directly, a number through its setter (which keeps the
// present-tag set, the DPI or TiffOrientation in step).
using ExifCellStore = std::variant<std::string TImageParams::*, std::u16string TImageParams::*,
                                   void (TImageParams::*)(int32_t), void (TImageParams::*)(double)>;

// What a number row can store: its tag's type and domain, and the value the row shows when the
// tag is absent, which is always accepted and stores the absence. A text row with a `length`
// takes texts of exactly that many ASCII characters, or none.
struct ExifValueRange {
    double low = 0;
    double high = 0;
    double absent = 0;
    size_t length = 0;
};

// One editable row of the EXIF grid; `row` counts from the header row 0.
struct ExifGridEdit {
    int row;
    ExifCellReading reading;
    ExifCellStore store;
    ExifValueRange range;
};

// The editable rows in ascending order, as EXIF Save Changes stores them.
extern const std::array<ExifGridEdit, 22> kExifGridEdits;

// Reads the value cells of the editable rows into `params`, in row order: `cells` holds the
// value cells of rows 1 to 47 as UTF-8, `decimalSeparator` is the one the grid shows numbers
// with. A value equal to an optional field's absent value takes the field's tag out of the
// present-tag set. A cell that still shows what the grid showed for the record leaves its field
// as it is, so that what the user did not touch is kept exactly (a number the grid shows with 15
// digits, an XP text after its terminating zero, bytes in another character set). Text is stored
// as UTF-8; the XMP properties that mirror a changed text field follow it (XmpTwins.h).
//
// Every cell is read before anything is stored: on an error the record is unchanged. Raises
// kn::Error, naming the row and what it takes ("Cannot store "<text>" in "<row>": it takes ..."),
// when a number row holds no number or one outside its range or a fraction with a zero
// denominator, when a date row holds no valid date and time, when the ExifVersion is not 4 ASCII
// characters, and when the changed fields would make an EXIF block too long for one JPEG segment
// even without its thumbnail.
void ExifGridToParams(std::span<const std::string> cells, std::string_view decimalSeparator,
                      TImageParams& params);

// Cuts the text at every ";" into pieces with the characters up to code 32 (spaces, control
// characters) trimmed from both ends: "a; b;; c" gives a, b, an empty piece and c. No piece
// follows a final ";". The callers skip the empty pieces.
std::vector<std::string> SplitOnSemicolon(std::string_view text);

// One IPTC grid row whose cell no longer shows what the list holds: the row's index in
// IptcItems and the pieces of its cell that are not empty (UTF-8), in order.
struct IptcRowEdit {
    size_t row = 0;
    std::vector<std::string> values;
    bool operator==(const IptcRowEdit&) const = default;
};

// The rows of the 31 value cells (`cells`, UTF-8) that differ from what the grid shows for
// `list`. The cell of a row whose dataset may repeat is cut at every ";" (SplitOnSemicolon), any
// other cell is one value, trimmed as a piece is. Raises kn::Error, naming the row and what it
// takes, when a typed value of a date, time, urgency or object cycle row has another form (the
// values the row held are kept whatever they are).
std::vector<IptcRowEdit> IptcGridEdits(std::span<const std::string> cells,
                                       const TIPTCInfoList& list);

// Stores the edits: each row's dataset takes its values in place, every other item keeps its
// bytes, in the list's own character set (StoreIptcTexts).
void StoreIptcGridEdits(const std::vector<IptcRowEdit>& edits, TIPTCInfoList& list);

// IPTC Save Changes on a record: the changed rows are stored in its IPTC list and their XMP
// twins follow. Nothing changes (the list keeps its unchanged state) when no cell was changed.
// Raises kn::Error, changing nothing, for a value of the wrong form (IptcGridEdits), for a typed
// value whose bytes as stored are more than its dataset takes, and when the IPTC data would no
// longer fit its JPEG segment (naming the changed row with the longest text).
void IptcGridToParams(std::span<const std::string> cells, TImageParams& params);

}  // namespace kn
