/*
 * Decides, cell by cell for the three metadata grids, whether a cell may be edited and how it is
 * painted. Both decisions consult the EXIF row table for that grid's per-row editable flag.
 */
#include "mainwindow/logic/GridCells.h"

#include "mainwindow/logic/MetadataGrids.h"

namespace kn {

namespace {

bool ExifRowEditable(int row) {
    // Row 0 is the header, so grid row N maps to table entry N - 1. Rows past the end of the table
    // are not editable.
    return row >= 1 && row <= static_cast<int>(kExifGridRows.size()) &&
           kExifGridRows[row - 1].editable;
}

}  // namespace

bool GridCellEditable(MetadataGrid grid, int column, int row) {
    switch (grid) {
        case MetadataGrid::Exif:
            return column == 1 && ExifRowEditable(row);
        case MetadataGrid::Iptc:
            return column == 1 && row >= 1;
        case MetadataGrid::Gps:
            return false;
    }
    return false;
}

CellPaint GridCellPaint(MetadataGrid grid, int column, int row, bool focusedCurrent) {
    if (row <= 0)
        return {kGridHeaderColor, false};
    if (focusedCurrent)
        return {kFocusedCellColor, true};
    if (grid == MetadataGrid::Gps)
        return {kNonEditableCellColor, false};
    if (grid == MetadataGrid::Exif && !ExifRowEditable(row))
        return {kNonEditableCellColor, false};
    return {column == 0 ? kNonEditableCellColor : kEditableCellColor, false};
}

}  // namespace kn
