#pragma once

#include <QPainter>
#include <QRect>
#include <QTabWidget>

#include "widgets/ImageView.h"
#include "widgets/Panel.h"
#include "widgets/StringGrid.h"

namespace kn {

class TMainForm;

// The selection and the info panel that shows it: the selection refresh that fills the preview,
// the EXIF, IPTC and GPS grids, the EXIF thumbnail, the notes box and the status bar from the
// selected image, and the grids' cell rules. It builds the info panel, the notes and metadata
// commands placing their controls on its pages.
class TSelectionController {
public:
    explicit TSelectionController(TMainForm& form) : form_(form) {}

    void Build(QWidget* parent);
    void Connect();
    // The grids' header row and IPTC row names, and their first cells selected.
    void SetUp();

    void ImageSelect(int idx);
    void ExifParamsToGrid();
    void GpsParamsToGrid();
    void SelectCell(TStringGrid* grid, int column, int row);
    void DrawCell(TStringGrid* grid, QPainter& painter, int column, int row, const QRect& rect,
                  bool focusedCurrent);
    // Empties the grids below their headers and writes the IPTC row names again.
    void EmptyGrids();
    // Empties the grids and selects their first cells again, as Clear All does.
    void ResetGrids();
    // What shows the selected image in the info panel and status bar, emptied: grids, EXIF
    // thumbnail, name and size panels. The preview and the notes box empty themselves once the
    // notebook has no image left.
    void ShowNoImage();

    TPanel* PanelFill9;
    QTabWidget* PageControl1;
    TStringGrid *StringGrid1, *StringGrid2, *StringGrid3;
    TImageView* ThumbImage;

private:
    TMainForm& form_;
};

}  // namespace kn
