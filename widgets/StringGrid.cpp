/*
 * Maps a one-based (column, row) grid with a header row onto a QTableWidget. Row 0 is the
 * horizontal header, and grid row r is table row r − 1. Cell access, the SelectCell signal and the
 * OnDrawCell callback all convert between the two numberings. A delegate widens the editor's
 * length limit and hands each painted cell to OnDrawCell.
 */
#include "widgets/StringGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <limits>

namespace kn {
namespace {

// Lets the grid's owner paint over each cell, as the grids' draw-cell handlers do.
class CellPainter : public QStyledItemDelegate {
public:
    explicit CellPainter(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // The cell's editor takes text of any length: a line edit would cut what is typed or pasted
    // at 32767 characters without a word. Whoever stores the text refuses what its field cannot
    // hold, and says so.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(std::numeric_limits<int>::max());
        return editor;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!grid_->OnDrawCell)
            return;
        // The focused-current flag lets the handler mark the cell being worked on only while the
        // grid has the keyboard focus.
        const bool focusedCurrent = grid_->hasFocus() && grid_->currentIndex() == index;
        // Saving and restoring keeps any pen, brush or clip the handler sets from carrying over to
        // the next cell.
        painter->save();
        grid_->OnDrawCell(*painter, index.column(), index.row() + 1, option.rect, focusedCurrent);
        painter->restore();
    }

private:
    TStringGrid* grid_;
};

}  // namespace

TStringGrid::TStringGrid(QWidget* parent, const QString& objectName, int columns, int rows)
    : QTableWidget(rows - 1, columns, parent) {
    setObjectName(objectName);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(18);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(200);
    horizontalHeader()->setMinimumHeight(18);
    horizontalHeader()->setFixedHeight(18);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: rgb(238, 238, 238); }"));
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // Every column gets a header item here, which SetCells relies on when it writes row 0 without
    // checking for one.
    for (int column = 0; column < columns; ++column)
        setHorizontalHeaderItem(column, new QTableWidgetItem());
    SetCellEditing(false);
    setItemDelegate(new CellPainter(this));
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        // A row or column of −1 means no current cell and is not reported; otherwise the row is
        // shifted by one into grid numbering.
        if (row >= 0 && column >= 0)
            emit SelectCell(column, row + 1);
    });
}

QString TStringGrid::Cells(int column, int row) const {
    // A data cell never written has no item and reads as an empty string.
    const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
    return cell ? cell->text() : QString();
}

void TStringGrid::SetCells(int column, int row, const QString& text) {
    if (row == 0) {
        horizontalHeaderItem(column)->setText(text);
        return;
    }
    // Empty cells have no item until their first write creates one.
    if (QTableWidgetItem* cell = item(row - 1, column))
        cell->setText(text);
    else
        setItem(row - 1, column, new QTableWidgetItem(text));
}

void TStringGrid::CommitEdit() {
    if (state() != QAbstractItemView::EditingState)
        return;
    // The open editor is the grid's child that holds its focus.
    QWidget* editor = focusWidget();
    // Only a child of the grid can be the editor; the grid itself or an outside widget means there
    // is nothing to commit.
    if (editor == nullptr || editor == this || !isAncestorOf(editor))
        return;
    // The data is committed before the editor is closed, because closing alone would drop what was
    // typed.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TStringGrid::SetCellEditing(bool on) {
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

}  // namespace kn
