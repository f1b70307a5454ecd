/*
 * Turns the edited texts of the EXIF and IPTC grids back into an image's metadata. For EXIF, only
 * rows whose text differs from what the grid would show now are read, by each row's reading kind,
 * and checked against its range. They are then tried together on a copy to see that the block fits
 * a JPEG segment, and only afterwards stored, with the XMP twins updated. For IPTC, changed rows
 * are split into values and checked against the dataset's form. The values are applied to a copy
 * of the list, which is checked for stored length and segment size before it replaces the list.
 * Every refusal throws Error naming the cell and the field.
 */
#include "mainwindow/logic/MetadataGridEdits.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "mainwindow/logic/GridValueParse.h"
#include "mainwindow/logic/IptcItems.h"
#include "mainwindow/logic/MetadataGrids.h"
#include "metadata/ExifBlock.h"
#include "metadata/IptcText.h"
#include "metadata/JpegWriter.h"
#include "metadata/XmpTwins.h"
#include "platform/base/CodePage.h"
#include "platform/base/Error.h"
#include "platform/base/UnicodeText.h"

namespace kn {
namespace {

using P = TImageParams;
using R = ExifCellReading;

using CellValue = std::variant<std::string, std::u16string, int32_t, double>;

// Merges several lambdas into one visitor, so std::visit calls the one whose parameter type
// matches the held alternative.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// A typed text as a message shows it: cut after 40 characters.
std::string Quoted(std::string_view text) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The text is
        // cut where the 41st character starts, so 40 whole characters remain.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++characters > 40)
            return "\"" + std::string(text.substr(0, i)) + "...\"";
    }
    return "\"" + std::string(text) + "\"";
}

std::string NumberText(double value) {
    char text[32];
    // %.0f prints no fraction, so the ends of a range read as whole numbers, for example
    // "4294967295" for kLongMax.
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// Every refusal leaves by throwing Error, so nothing after a failed check in the caller runs.
[[noreturn]] void Refuse(const std::string& cell, std::string_view label, const std::string& why) {
    throw Error("Cannot store " + Quoted(cell) + " in \"" + std::string(label) + "\": " + why);
}

// A decimal or a fraction "numerator/denominator"; nothing for text that is neither. A zero
// denominator and a negative part are refused (RATIONAL holds two unsigned numbers).
std::optional<double> ReadRational(const std::string& cell, std::string_view separator,
                                   std::string_view label) {
    // Only the first '/' splits: in "1/2/3" the denominator text "2/3" is no decimal, so the cell
    // is unreadable.
    const size_t slash = cell.find('/');
    if (slash == std::string::npos)
        return ReadGridDecimal(cell, separator);
    const std::optional<double> numerator = ReadGridDecimal(cell.substr(0, slash), separator);
    const std::optional<double> denominator = ReadGridDecimal(cell.substr(slash + 1), separator);
    if (!numerator || !denominator)
        return std::nullopt;
    // "10/4" reads as 2.5, while "1/0" is refused here instead of giving infinity.
    if (*denominator == 0)
        Refuse(cell, label, "a fraction cannot have a zero denominator");
    if (*numerator < 0 || *denominator < 0)
        Refuse(cell, label, "a fraction takes no negative numbers");
    return *numerator / *denominator;
}

// What a number row takes, as its refusals say.
std::string RangeText(const ExifGridEdit& edit) {
    const char* kind = edit.reading == ExifCellReading::Integer ? "whole numbers" : "numbers";
    return std::string("it takes ") + kind + " from " + NumberText(edit.range.low) + " to " +
           NumberText(edit.range.high);
}

void CheckRange(double value, const ExifGridEdit& edit, const std::string& cell,
                std::string_view label) {
    const ExifValueRange& range = edit.range;
    // A value equal to range.absent passes even when it lies outside low to high.
    if (value == range.absent || (value >= range.low && value <= range.high))
        return;
    Refuse(cell, label, RangeText(edit));
}

CellValue ReadCell(const ExifGridEdit& edit, const std::string& cell,
                   std::string_view decimalSeparator) {
    // Grid rows count from 1 below the header, so row N is table entry N - 1.
    const std::string_view label = kExifGridRows[static_cast<size_t>(edit.row - 1)].label;
    switch (edit.reading) {
        case R::Text:
            // A nonzero range.length asks for exactly that many ASCII characters, while an emptied
            // cell always passes.
            if (edit.range.length != 0 && !cell.empty() &&
                (cell.size() != edit.range.length || !IsAscii(cell)))
                Refuse(
                    cell, label,
                    "it takes exactly " + std::to_string(edit.range.length) + " ASCII characters");
            return cell;
        case R::DateTime:
            if (!cell.empty() && !IsExifDateTime(cell))
                Refuse(cell, label, "it takes a date and time as YYYY:MM:DD HH:MM:SS");
            return cell;
        case R::Integer: {
            // An emptied cell stores 0; anything else must be a whole number in the range.
            const std::optional<int64_t> number = ReadGridWholeNumber(cell);
            if (!number && !cell.empty())
                Refuse(cell, label, RangeText(edit));
            // An emptied cell becomes 0 and must then pass CheckRange like a typed 0.
            const double value = static_cast<double>(number.value_or(int64_t{0}));
            CheckRange(value, edit, cell, label);
            // The cast keeps the value, because the ranges of the Integer rows (kOrientationRange,
            // kExposureProgramRange and kDimensionRange) all lie within 32 bits.
            return static_cast<int32_t>(value);
        }
        case R::Number:
        case R::Decimal: {
            const std::optional<double> value = ReadRational(cell, decimalSeparator, label);
            // An unreadable cell is refused. An emptied one reads as 0 for Decimal rows but is
            // refused for Number rows.
            if (!value && (!cell.empty() || edit.reading == R::Number))
                Refuse(cell, label, RangeText(edit));
            CheckRange(value.value_or(0.0), edit, cell, label);
            return value.value_or(0.0);
        }
        case R::Wide:
            // Wide rows accept any text and store it converted to UTF-16.
            return Utf8ToUtf16(cell);
    }
    return {};
}

void StoreCell(const ExifGridEdit& edit, const CellValue& value, P& params) {
    // edit.store picks a field or setter, and std::get then expects the alternative ReadCell made.
    // Each row's reading and store must therefore agree: Text and DateTime with a std::string
    // field, Wide with a std::u16string field, Integer with an int32_t setter, and Number and
    // Decimal with a double setter.
    std::visit(
        Overloaded{
            [&](std::string P::*field) { params.*field = std::get<std::string>(value); },
            [&](std::u16string P::*field) { params.*field = std::get<std::u16string>(value); },
            [&](void (P::*setter)(int32_t)) { (params.*setter)(std::get<int32_t>(value)); },
            [&](void (P::*setter)(double)) { (params.*setter)(std::get<double>(value)); },
        },
        edit.store);
}

bool IsTrimmed(char c) {
    // Spaces and every control byte, codes 0 to 32, are trimmed.
    return static_cast<unsigned char>(c) <= 32;
}

std::string Trim(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

// The ranges: SHORT and LONG tags with the domain EXIF gives them, RATIONAL tags from 0 to the
// largest numerator; the record holds the image dimensions as signed 32-bit numbers.
constexpr double kLongMax = 4294967295.0;
constexpr ExifValueRange kOrientationRange{1, 8, 0};
constexpr ExifValueRange kResolutionRange{0, kLongMax, 0};
constexpr ExifValueRange kFNumberRange{0, kLongMax, -1};
constexpr ExifValueRange kExposureProgramRange{0, 9, -1};
constexpr ExifValueRange kDimensionRange{0, 2147483647.0, 0};
constexpr ExifValueRange kVersionLength{0, 0, 0, 4};

const std::array<ExifGridEdit, 22> kExifGridEdits = {{
    {1, R::Text, &P::ImageDescription, {}},
    {2, R::Text, &P::Make, {}},
    {3, R::Text, &P::Model, {}},
    {4, R::Integer, &P::SetOrientation, kOrientationRange},
    // The resolutions are shown as decimal numbers and read back as such: read as whole numbers,
    // a camera's 299.9994 or a typed 72.5 would become 0.
    {5, R::Decimal, &P::SetXResolution, kResolutionRange},
    {6, R::Decimal, &P::SetYResolution, kResolutionRange},
    {7, R::Text, &P::Software, {}},
    {8, R::DateTime, &P::DateTime, {}},
    {9, R::Text, &P::Copyright, {}},
    {11, R::Number, &P::SetFNumber, kFNumberRange},
    {12, R::Integer, &P::SetExposureProgram, kExposureProgramRange},
    {13, R::Text, &P::ExifVersion, kVersionLength},
    {14, R::DateTime, &P::DateTimeOriginal, {}},
    {15, R::DateTime, &P::DateTimeDigitized, {}},
    {32, R::Integer, &P::SetPixelXDimension, kDimensionRange},
    {33, R::Integer, &P::SetPixelYDimension, kDimensionRange},
    {34, R::Text, &P::RelatedSoundFile, {}},
    // The XP fields are UTF-16: the typed text goes there whole, whatever its script.
    {43, R::Wide, &P::XPTitle, {}},
    {44, R::Wide, &P::XPComment, {}},
    {45, R::Wide, &P::XPAuthor, {}},
    {46, R::Wide, &P::XPKeywords, {}},
    {47, R::Wide, &P::XPSubject, {}},
}};

namespace {

using ChangedCells = std::vector<std::pair<const ExifGridEdit*, CellValue>>;

// The changed cells must leave an EXIF block that fits one JPEG segment, its thumbnail left
// out if need be; the longest changed value is named.
void CheckExifFits(const ChangedCells& changed, const TImageParams& params) {
    // The changes are tried on a full copy, so a block that does not fit leaves params as it was.
    TImageParams trial;
    trial.CopyAllFrom(params);
    for (const auto& [edit, value] : changed)
        StoreCell(*edit, value, trial);
    trial.HasExif = true;
    std::vector<uint8_t> block;
    if (BuildExifBlock(trial, block, true))
        return;
    // The named row is the changed one with the most bytes, with UTF-16 text counting two per unit
    // and numbers counting none. When only numbers changed, the first changed row is named.
    const ExifGridEdit* longest = changed.front().first;
    size_t longestSize = 0;
    for (const auto& [edit, value] : changed) {
        const size_t size =
            std::visit(Overloaded{[](const std::string& t) { return t.size(); },
                                  [](const std::u16string& t) { return 2 * t.size(); },
                                  [](auto) { return size_t{0}; }},
                       value);
        if (size > longestSize)
            longest = edit, longestSize = size;
    }
    throw Error("Cannot store the changes: with \"" +
                std::string(kExifGridRows[static_cast<size_t>(longest->row - 1)].label) + "\" (" +
                std::to_string(longestSize) +
                " bytes) the EXIF data would not fit a JPEG segment (" +
                std::to_string(kMaxSegmentPayload) + " bytes) even without its thumbnail");
}

}  // namespace

void ExifGridToParams(std::span<const std::string> cells, std::string_view decimalSeparator,
                      TImageParams& params) {
    // cells holds the value text of each grid row below the header, in row order.
    if (cells.size() != kExifGridRows.size())
        throw Error("The EXIF grid has " + std::to_string(cells.size()) + " rows instead of " +
                    std::to_string(kExifGridRows.size()));
    // Rows are compared with the text the grid would show for params as they stand. Only edited
    // rows are read back, so an untouched row never has its shown text parsed back into the value.
    const std::vector<GridRowText> shown = ExifGridTexts(params, decimalSeparator);
    ChangedCells changed;
    for (const ExifGridEdit& edit : kExifGridEdits) {
        const size_t index = static_cast<size_t>(edit.row - 1);
        if (cells[index] != shown[index].value)
            changed.emplace_back(&edit, ReadCell(edit, cells[index], decimalSeparator));
    }
    if (changed.empty())
        return;
    // Every changed cell is read and checked before any is stored, so a refusal thrown by ReadCell
    // or CheckExifFits leaves params unchanged.
    CheckExifFits(changed, params);
    for (const auto& [edit, value] : changed) {
        StoreCell(*edit, value, params);
        // Only rows stored into a std::string field have their XMP twins updated here.
        if (const auto* field = std::get_if<std::string P::*>(&edit->store))
            UpdateExifXmpTwins(params, *field, std::get<std::string>(value));
    }
}

std::vector<std::string> SplitOnSemicolon(std::string_view text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // Each piece is trimmed, so " a ; b;;c " gives "a", "b", "" and "c". A trailing ';' adds no
    // empty piece, and an empty text gives no pieces at all.
    for (size_t semicolon = text.find(';'); semicolon != std::string_view::npos;
         semicolon = text.find(';', start)) {
        pieces.push_back(Trim(text.substr(start, semicolon - start)));
        start = semicolon + 1;
    }
    if (start < text.size())
        pieces.push_back(Trim(text.substr(start)));
    return pieces;
}

namespace {

std::string IptcLabel(const iptc_item& item) {
    // Item names are single-byte Windows-1251 text, while the messages are UTF-8.
    return Cp1251ToUtf8(item.name);
}

// What a value of a row's form must look like; empty for free text.
std::string_view FormText(IptcValueForm form) {
    switch (form) {
        case IptcValueForm::Text:
            // Free text has no form to describe, so the result stays empty.
            break;
        case IptcValueForm::Date:
            return "it takes a date as CCYYMMDD";
        case IptcValueForm::DateMaybeInexact:
            return "it takes a date as CCYYMMDD (00 for a month or day that is not known)";
        case IptcValueForm::Time:
            return "it takes a time as HHMMSS+HHMM or HHMMSS-HHMM";
        case IptcValueForm::Urgency:
            return "it takes one digit from 1 (most urgent) to 8 (least urgent)";
        case IptcValueForm::ObjectCycle:
            return "it takes a (morning), b (evening) or c (both)";
    }
    return {};
}

bool HasForm(std::string_view value, IptcValueForm form) {
    switch (form) {
        case IptcValueForm::Text:
            return true;
        case IptcValueForm::Date:
        case IptcValueForm::DateMaybeInexact:
            return IsIptcDate(value, form == IptcValueForm::DateMaybeInexact);
        case IptcValueForm::Time:
            return IsIptcTime(value);
        case IptcValueForm::Urgency:
            return value.size() == 1 && value[0] >= '1' && value[0] <= '8';
        case IptcValueForm::ObjectCycle:
            return value == "a" || value == "b" || value == "c";
    }
    return false;
}

// The values a row holds now, as the grid shows them.
std::vector<std::string> HeldValues(const TIPTCInfoList& list, const TIptcTextReading& reading,
                                    const iptc_item& item) {
    std::vector<std::string> held;
    for (int32_t i = 0; i < list.Count(); ++i) {
        // A repeated dataset gives one entry per occurrence, in list order, as IptcItemText
        // renders it with the list's reading.
        if (list.RecordOf(i) == item.record && list.DatasetOf(i) == item.dataset)
            held.push_back(IptcItemText(list, i, reading));
    }
    return held;
}

bool Contains(const std::vector<std::string>& values, const std::string& value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// A typed value whose bytes, as the list stores them, are more than its dataset takes is refused;
// the values a row held keep their length whatever it is.
void CheckStoredLengths(const std::vector<IptcRowEdit>& edits, const TIPTCInfoList& before,
                        const TIptcTextReading& reading, const TIPTCInfoList& after) {
    for (const IptcRowEdit& edit : edits) {
        // An IPTC edit's row is a 0-based index into IptcItems, unlike the 1-based EXIF rows.
        const iptc_item& item = IptcItems[edit.row];
        const std::vector<std::string> held = HeldValues(before, reading, item);
        size_t value = 0;
        // The n-th item of the dataset in the edited list is measured against the n-th typed
        // value. The scan stops once every typed value has been matched.
        for (int32_t i = 0; i < after.Count() && value < edit.values.size(); ++i) {
            if (after.RecordOf(i) != item.record || after.DatasetOf(i) != item.dataset)
                continue;
            const std::string& typed = edit.values[value++];
            const size_t bytes = after.TextOf(i).size();
            // The limit applies to the bytes the list stores, which can differ from the typed
            // text's. A value the row already held passes at any length.
            if (bytes > static_cast<size_t>(item.maxBytes) && !Contains(held, typed)) {
                throw Error("Cannot store " + Quoted(typed) + " in \"" + IptcLabel(item) +
                            "\": it holds " + std::to_string(bytes) +
                            " bytes, the most this field takes is " +
                            std::to_string(item.maxBytes));
            }
        }
    }
}

}  // namespace

std::vector<IptcRowEdit> IptcGridEdits(std::span<const std::string> cells,
                                       const TIPTCInfoList& list) {
    if (cells.size() != IptcItems.size())
        throw Error("The IPTC grid has " + std::to_string(cells.size()) + " rows instead of " +
                    std::to_string(IptcItems.size()));
    // The reading is taken once from the list and used for both the shown text and the held
    // values.
    const TIptcTextReading reading = IptcTextReadingOf(list);
    std::vector<IptcRowEdit> edits;
    for (size_t row = 0; row < IptcItems.size(); ++row) {
        const iptc_item& item = IptcItems[row];
        // An unchanged row gets no edit. A changed row whose pieces are all empty still gets one,
        // with no values.
        if (cells[row] == IptcCellText(list, item.record, item.dataset, reading))
            continue;
        // The values the row held are kept whatever they are: only typed ones are checked.
        const std::vector<std::string> held = HeldValues(list, reading, item);
        // Only a dataset that may repeat takes several values: ";" is text in the others.
        std::vector<std::string> pieces = item.repeatable
                                              ? SplitOnSemicolon(cells[row])
                                              : std::vector<std::string>{Trim(cells[row])};
        IptcRowEdit edit{row, {}};
        for (std::string& piece : pieces) {
            if (piece.empty())
                continue;
            // A typed piece must have the dataset's form unless the row already held that exact
            // text.
            if (!HasForm(piece, item.form) && !Contains(held, piece))
                Refuse(piece, IptcLabel(item), std::string(FormText(item.form)));
            edit.values.push_back(std::move(piece));
        }
        edits.push_back(std::move(edit));
    }
    return edits;
}

void StoreIptcGridEdits(const std::vector<IptcRowEdit>& edits, TIPTCInfoList& list) {
    std::vector<TIptcTextEdit> texts;
    texts.reserve(edits.size());
    for (const IptcRowEdit& edit : edits) {
        const iptc_item& item = IptcItems[edit.row];
        texts.push_back({item.record, item.dataset, edit.values});
    }
    StoreIptcTexts(list, texts);
}

void IptcGridToParams(std::span<const std::string> cells, TImageParams& params) {
    // An empty result means no row changed, so nothing is stored or checked.
    const std::vector<IptcRowEdit> edits = IptcGridEdits(cells, params.IptcInfo);
    if (edits.empty())
        return;
    TIPTCInfoList edited;
    // The edits go to a copy of the list, so the length and segment checks can refuse them with
    // params untouched.
    edited.CopyItemsFrom(&params.IptcInfo);
    StoreIptcGridEdits(edits, edited);
    // Held values are read from the list as it was before the edits, so the length check can tell
    // typed values from kept ones.
    CheckStoredLengths(edits, params.IptcInfo, IptcTextReadingOf(params.IptcInfo), edited);
    if (IptcSegmentPayloadLength(params.MarkerList, edited) > kMaxSegmentPayload) {
        // The error names the row with the most typed bytes, summed over all of its values.
        const IptcRowEdit* longest = &edits.front();
        size_t longestSize = 0;
        for (const IptcRowEdit& edit : edits) {
            size_t size = 0;
            for (const std::string& value : edit.values)
                size += value.size();
            if (size > longestSize)
                longest = &edit, longestSize = size;
        }
        throw Error("Cannot store the changes: with \"" + IptcLabel(IptcItems[longest->row]) +
                    "\" (" + std::to_string(longestSize) +
                    " bytes) the IPTC data would not fit a JPEG segment (" +
                    std::to_string(kMaxSegmentPayload) + " bytes)");
    }
    // The checked copy replaces the list, and only then are the XMP twins updated.
    params.IptcInfo.CopyItemsFrom(&edited);
    for (const IptcRowEdit& edit : edits) {
        const iptc_item& item = IptcItems[edit.row];
        UpdateIptcXmpTwins(params, item.record, item.dataset, edit.values);
    }
}

}  // namespace kn
