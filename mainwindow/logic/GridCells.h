#pragma once

#include <cstdint>
#include <string_view>

namespace kn {

// The three metadata grids of the info panel.
enum class MetadataGrid : uint8_t {
    Exif,  // StringGrid1, "Edit Exif"
    Iptc,  // StringGrid2, "Edit IPTC"
    Gps,   // StringGrid3, "Exif GPS"
};

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    // The colour as the form files store it: blue in the high byte, red in the low one.
    constexpr uint32_t Bgr() const { return uint32_t(blue) << 16 | uint32_t(green) << 8 | red; }
    static constexpr Rgb FromBgr(uint32_t value) {
        return {uint8_t(value & 0xFF), uint8_t(value >> 8 & 0xFF), uint8_t(value >> 16 & 0xFF)};
    }
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kNonEditableCellColor{235, 245, 236};
inline constexpr Rgb kEditableCellColor{248, 245, 233};
inline constexpr Rgb kFocusedCellColor{0, 140, 70};
inline constexpr Rgb kGridHeaderColor{238, 238, 238};

// The legend above each grid (the GPS tab shows only the first swatch).
inline constexpr std::string_view kNonEditableLegend = "Non-Editable Field";
inline constexpr std::string_view kEditableLegend = "Editable Field";

// Whether the cell (column, row) of a grid may be edited in place; rows count from the header
// row 0. In the EXIF grid the value cells of rows 1 to 9, 11 to 15, 32 to 34 and 43 to 47; in
// the IPTC grid every value cell; in the GPS grid none.
bool GridCellEditable(MetadataGrid grid, int column, int row);

struct CellPaint {
    Rgb background;
    bool whiteText = false;  // else the grid font's colour
    bool operator==(const CellPaint&) const = default;
};

// How a cell is painted: the current cell of a focused grid in green with white text; else in
// the EXIF and IPTC grids the label column in the non-editable colour and the value column in
// the editable one, the EXIF grid's read-only rows wholly in the non-editable colour; the GPS
// grid wholly in the non-editable colour. The header row keeps the header colour.
CellPaint GridCellPaint(MetadataGrid grid, int column, int row, bool focusedCurrent);

}  // namespace kn
