#pragma once

#include <QPainter>
#include <QRect>
#include <QTabWidget>

#include "notebook/NotebookModel.h"
#include "widgets/ImageView.h"
#include "widgets/Panel.h"
#include "widgets/StringGrid.h"

namespace kn {

class TMainForm;

// The selection and the info panel that shows it: the selection refresh that fills the preview,
// the EXIF, IPTC and GPS grids, the EXIF thumbnail, the notes box and the status bar from the
// selected image, and the grids' cell rules. It builds the info panel, the notes and metadata
// commands placing their controls on its pages. When the notebook has no image left, what shows
// the selection is emptied (the preview and the notes box empty themselves).
class TSelectionController : private INotebookObserver {
public:
    explicit TSelectionController(TMainForm& form);
    ~TSelectionController() override;
    TSelectionController(const TSelectionController&) = delete;
    TSelectionController& operator=(const TSelectionController&) = delete;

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

    TPanel* PanelFill9;
    QTabWidget* PageControl1;
    TStringGrid *StringGrid1, *StringGrid2, *StringGrid3;
    TImageView* ThumbImage;

private:
    // The last image removed: the grids, the EXIF thumbnail, the name and size panels emptied.
    void ImageRemoved(int index, TImageId id) override;
    // Every image removed at once: the same, with the grids' first cells selected again.
    void ImagesCleared() override;
    void ShowNoImage();

    TMainForm& form_;
};

}  // namespace kn
