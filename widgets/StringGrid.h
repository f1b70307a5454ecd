#pragma once

#include <QTableWidget>
#include <functional>

namespace kn {

// A string grid addressed as (column, row) with one fixed header row: row 0 is the header that
// stays in place while the grid scrolls, rows 1 and up are the data rows. In-place editing of
// the current cell is switched on and off as a whole.
class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    TStringGrid(QWidget* parent, const QString& objectName, int columns, int rows);

    // Rows including the header row.
    int RowCount() const { return rowCount() + 1; }
    QString Cells(int column, int row) const;
    void SetCells(int column, int row, const QString& text);

    // Ends an edit in progress, keeping what was typed in the cell (a click on a button that
    // takes no focus would otherwise leave it in the editor).
    void CommitEdit();

    void SetCellEditing(bool on);
    bool CellEditing() const { return editTriggers() != QAbstractItemView::NoEditTriggers; }

    // Called for every data cell after the grid has painted it: (painter, column, row, cell
    // rectangle, whether it is the current cell of the focused grid).
    std::function<void(QPainter&, int column, int row, const QRect& rect, bool focusedCurrent)>
        OnDrawCell;

signals:
    // A cell is becoming the current cell.
    void SelectCell(int column, int row);
};

}  // namespace kn
