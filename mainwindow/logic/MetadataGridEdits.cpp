#include "mainwindow/logic/MetadataGridEdits.h"

#include <optional>
#include <utility>

#include "mainwindow/logic/GridValueParse.h"
#include "mainwindow/logic/IptcItems.h"
#include "mainwindow/logic/MetadataGrids.h"
#include "mainwindow/logic/WideText.h"
#include "platform/base/CodePage.h"
#include "platform/base/Error.h"

namespace kn {
namespace {

using P = TImageParams;
using R = ExifCellReading;

using CellValue = std::variant<std::string, std::u16string, int32_t, double>;

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The single-byte form of a typed text; a character the code page has no byte for is refused
// rather than stored as something else.
std::string SingleByteText(const std::string& text, std::string_view where) {
    if (std::optional<std::string> bytes = Utf8ToCp1251(text))
        return *bytes;
    throw Error("\"" + text + "\" cannot be stored in \"" + std::string(where) +
                "\": it has characters outside the Windows-1251 code page");
}

CellValue ReadCell(const ExifGridEdit& edit, const std::string& cell,
                   std::string_view decimalSeparator) {
    const std::string_view label = kExifGridRows[static_cast<size_t>(edit.row - 1)].label;
    switch (edit.reading) {
        case R::Text:
            return SingleByteText(cell, label);
        case R::Integer:
            return ReadGridInteger(cell);
        case R::Number:
            if (const std::optional<double> value = ReadGridDecimal(cell, decimalSeparator))
                return *value;
            throw Error("'" + cell + "' is not a valid floating point value");
        case R::Decimal:
            return ReadGridDecimal(cell, decimalSeparator).value_or(0.0);
        case R::Wide:
            return Utf8ToUtf16(cell);
    }
    return {};
}

void StoreCell(const ExifGridEdit& edit, const CellValue& value, P& params) {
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

const std::array<ExifGridEdit, 22> kExifGridEdits = {{
    {1, R::Text, &P::ImageDescription},
    {2, R::Text, &P::Make},
    {3, R::Text, &P::Model},
    {4, R::Integer, &P::SetOrientation},
    // The resolutions are shown as decimal numbers and read back as such: read as whole numbers,
    // a camera's 299.9994 or a typed 72.5 would become 0.
    {5, R::Decimal, &P::SetXResolution},
    {6, R::Decimal, &P::SetYResolution},
    {7, R::Text, &P::Software},
    {8, R::Text, &P::DateTime},
    {9, R::Text, &P::Copyright},
    {11, R::Number, &P::SetFNumber},
    {12, R::Integer, &P::SetExposureProgram},
    {13, R::Text, &P::ExifVersion},
    {14, R::Text, &P::DateTimeOriginal},
    {15, R::Text, &P::DateTimeDigitized},
    {32, R::Integer, &P::SetPixelXDimension},
    {33, R::Integer, &P::SetPixelYDimension},
    {34, R::Text, &P::RelatedSoundFile},
    // The XP fields are UTF-16: the typed text goes there whole, whatever its script.
    {43, R::Wide, &P::XPTitle},
    {44, R::Wide, &P::XPComment},
    {45, R::Wide, &P::XPAuthor},
    {46, R::Wide, &P::XPKeywords},
    {47, R::Wide, &P::XPSubject},
}};

void ExifGridToParams(std::span<const std::string> cells, std::string_view decimalSeparator,
                      TImageParams& params) {
    if (cells.size() != kExifGridRows.size())
        throw Error("The EXIF grid has " + std::to_string(cells.size()) + " rows instead of " +
                    std::to_string(kExifGridRows.size()));
    const std::vector<GridRowText> shown = ExifGridTexts(params, decimalSeparator);
    std::vector<std::pair<const ExifGridEdit*, CellValue>> changed;
    for (const ExifGridEdit& edit : kExifGridEdits) {
        const size_t index = static_cast<size_t>(edit.row - 1);
        if (cells[index] != shown[index].value)
            changed.emplace_back(&edit, ReadCell(edit, cells[index], decimalSeparator));
    }
    for (const auto& [edit, value] : changed)
        StoreCell(*edit, value, params);
}

std::vector<std::string> SplitOnSemicolon(std::string_view text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t semicolon = text.find(';'); semicolon != std::string_view::npos;
         semicolon = text.find(';', start)) {
        pieces.push_back(Trim(text.substr(start, semicolon - start)));
        start = semicolon + 1;
    }
    if (start < text.size())
        pieces.push_back(Trim(text.substr(start)));
    return pieces;
}

std::vector<IptcGridItem> IptcGridItems(std::span<const std::string> cells) {
    if (cells.size() != IptcItems.size())
        throw Error("The IPTC grid has " + std::to_string(cells.size()) + " rows instead of " +
                    std::to_string(IptcItems.size()));
    std::vector<IptcGridItem> items;
    for (size_t row = 0; row < IptcItems.size(); ++row) {
        const iptc_item& item = IptcItems[row];
        for (const std::string& piece : SplitOnSemicolon(cells[row])) {
            if (!piece.empty())
                items.push_back(
                    {item.record, item.dataset, SingleByteText(piece, Cp1251ToUtf8(item.name))});
        }
    }
    return items;
}

void StoreIptcItems(const std::vector<IptcGridItem>& items, TIPTCInfoList& list) {
    list.Clear();
    for (const IptcGridItem& item : items)
        list.AddText(item.record, item.dataset, item.bytes);
}

}  // namespace kn
