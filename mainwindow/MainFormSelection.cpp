// The selection refresh and the three metadata grids: what the info panel, the preview and the
// status bar show of the selected image.
#include <QLocale>
#include <QPainter>

#include "codec/QtBitmap.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/logic/GridCells.h"
#include "mainwindow/logic/IptcItems.h"
#include "mainwindow/logic/MetadataGrids.h"
#include "mainwindow/logic/NotesText.h"
#include "mainwindow/logic/StatusTexts.h"
#include "mainwindow/logic/ViewZoom.h"
#include "platform/base/CodePage.h"
#include "platform/bitmap/Geometry.h"

namespace kn {
namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

std::string DecimalSeparator() {
    return QLocale::system().decimalPoint().toStdString();
}

// Row 0 is the heading, so entry i lands in row i + 1 with its label and value. Rows past the list
// keep their text, which EmptyGrids clears beforehand.
void FillRows(TStringGrid& grid, const std::vector<GridRowText>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        grid.SetCells(0, row, Text(rows[i].label));
        grid.SetCells(1, row, Text(rows[i].value));
    }
}

// Row 0 is left to the grid's own painting. Every other cell is filled with the colour
// GridCellPaint picks for this grid, cell and focus, then drawn with its text 2 px in from the
// left, in white or the palette's text colour.
void DrawCell(MetadataGrid kind, const TStringGrid& grid, QPainter& painter, int column, int row,
              const QRect& rect, bool focusedCurrent) {
    if (row < 1)
        return;
    const CellPaint paint = GridCellPaint(kind, column, row, focusedCurrent);
    painter.fillRect(rect,
                     QColor(paint.background.red, paint.background.green, paint.background.blue));
    painter.setPen(paint.whiteText ? QColor(Qt::white) : grid.palette().text().color());
    painter.setFont(grid.font());
    painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     grid.Cells(column, row));
}

}  // namespace

void TMainForm::ThumbView1ImageSelect(int idx) {
    const int count = ThumbView1->ImageCount();
    const int sel = ThumbView1->SelectedImage();
    // Both the requested index and the strip's selection must be in range. From here on the work
    // reads by the selection; only the file-name caption uses idx.
    if (count == 0 || idx < 0 || idx >= count || sel < 0 || sel >= count)
        return;
    // Clearing and repainting before the full image loads shows an empty box rather than the
    // previous image's thumbnail.
    ThumbImage->Clear();
    ThumbImage->repaint();
    pn_FileName->SetCaption(ThumbView1->BottomText(idx), Qt::AlignLeft | Qt::AlignVCenter, 4);
    StripSelectedIndex = sel;
    ThumbView2->SetSelectedImage(sel);

    ImageView1->SetImage(Images->FullImage(sel));
    // The preview takes its own copy of ThumbView2's record, and the EXIF grid and thumbnail below
    // read that copy.
    ImageView1->IOParams().CopyAllFrom(ThumbView2->Params(sel));
    ImageView1->update();
    const QSize size = Images->ImageSize(sel);
    pn_ImageSize->SetCaption(Text(ImageSizeText(size.width(), size.height())),
                             Qt::AlignLeft | Qt::AlignVCenter, 4);

    // Clears every grid first and rewrites the IPTC labels, so rows the new image lacks keep
    // nothing from the previous one.
    EmptyGrids();
    ExifParamsToGrid();

    // The thumbnail stays in the record as stored; it is turned upright only to be shown.
    const TImageParams& params = ImageView1->IOParams();
    if (params.ExifThumbnail && !params.ExifThumbnail->Empty()) {
        TImageBitmap upright = params.ExifThumbnail->Clone();
        ApplyExifOrientation(upright, params.Orientation);
        ThumbImage->SetImage(QImageFromBitmap(upright));
    } else {
        ThumbImage->Clear();
    }
    ThumbImage->repaint();

    // The labels were written by EmptyGrids, so only the value column is filled here, entry i in
    // row i + 1.
    const std::vector<GridRowText> iptc = IptcGridTexts(params.IptcInfo);
    for (size_t i = 0; i < iptc.size(); ++i)
        StringGrid2->SetCells(1, static_cast<int>(i) + 1, Text(iptc[i].value));

    // The GPS grid reads ThumbView1's record for the selection, not the preview's copy.
    GpsParamsToGrid();
    FillMemoFromNote(sel);
    WriteZoomLabel();
}

void TMainForm::ExifParamsToGrid() {
    FillRows(*StringGrid1, ExifGridTexts(ImageView1->IOParams(), DecimalSeparator()));
}

void TMainForm::GpsParamsToGrid() {
    const int sel = ThumbView1->SelectedImage();
    if (sel < 0 || sel >= ThumbView1->ImageCount())
        return;
    FillRows(*StringGrid3, GpsGridTexts(ThumbView1->Params(sel), DecimalSeparator()));
}

void TMainForm::EmptyGrids() {
    // Both columns from row 1 down are cleared in all three grids.
    for (TStringGrid* grid : {StringGrid1, StringGrid3, StringGrid2})
        for (int row = 1; row < grid->RowCount(); ++row) {
            grid->SetCells(0, row, QString());
            grid->SetCells(1, row, QString());
        }
    // The IPTC grid's label column is written again from IptcItems, each name passed through
    // Cp1251ToUtf8.
    for (size_t i = 0; i < IptcItems.size(); ++i)
        StringGrid2->SetCells(0, static_cast<int>(i) + 1,
                              QString::fromStdString(Cp1251ToUtf8(IptcItems[i].name)));
}

void TMainForm::FillMemoFromNote(int index) {
    // Clearing first leaves the box empty when index has no note.
    Memo1->clear();
    if (index >= 0 && index < Notebook.Count())
        Memo1->setPlainText(Text(MemoTextFromNote(Notebook.Note(index))));
    Memo1->repaint();
}

void TMainForm::WriteZoomLabel() {
    WriteZoomLabel(ImageView1->Zoom());
}

// Takes the zoom the view's signals pass; the form without an argument reads the view's current
// zoom instead.
void TMainForm::WriteZoomLabel(double zoom) {
    ZoomLabel->setText(Text(ZoomLabelText(zoom)));
}

// The EXIF grid's value cells can be edited except in the rows the editor does not write back.
void TMainForm::StringGrid1SelectCell(int column, int row) {
    StringGrid1->SetCellEditing(GridCellEditable(MetadataGrid::Exif, column, row));
}

void TMainForm::StringGrid2SelectCell(int column, int row) {
    // As with the EXIF grid, GridCellEditable decides per cell, and editing is switched each time
    // a cell is selected.
    StringGrid2->SetCellEditing(GridCellEditable(MetadataGrid::Iptc, column, row));
}

void TMainForm::StringGrid3SelectCell(int column, int row) {
    // The GPS grid follows the same per-cell rule for its own kind.
    StringGrid3->SetCellEditing(GridCellEditable(MetadataGrid::Gps, column, row));
}

void TMainForm::StringGrid1DrawCell(QPainter& painter, int column, int row, const QRect& rect,
                                    bool focusedCurrent) {
    // The three grids share DrawCell and differ only in the grid kind, which selects their
    // colours.
    DrawCell(MetadataGrid::Exif, *StringGrid1, painter, column, row, rect, focusedCurrent);
}

void TMainForm::StringGrid2DrawCell(QPainter& painter, int column, int row, const QRect& rect,
                                    bool focusedCurrent) {
    DrawCell(MetadataGrid::Iptc, *StringGrid2, painter, column, row, rect, focusedCurrent);
}

void TMainForm::StringGrid3DrawCell(QPainter& painter, int column, int row, const QRect& rect,
                                    bool focusedCurrent) {
    DrawCell(MetadataGrid::Gps, *StringGrid3, painter, column, row, rect, focusedCurrent);
}

}  // namespace kn
