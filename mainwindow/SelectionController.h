#pragma once

#include <QPainter>
#include <QRect>
#include <QString>
#include <QTabWidget>
#include <functional>

#include "mainwindow/Selection.h"
#include "mainwindow/logic/GridCells.h"
#include "notebook/NotebookModel.h"
#include "widgets/ImageView.h"
#include "widgets/Panel.h"
#include "widgets/StringGrid.h"

namespace kn {

class TImageStore;
class TStatusBar;

// What the info panel's pages hold besides the selection's own grids: the annotation's row above
// the pages, the metadata commands' controls below the EXIF and IPTC grids, and the notes page.
// Each is asked for once, as the panel is built.
struct TInfoPages {
    // The annotation's row, made in `parent` and returned to be placed above the pages.
    std::function<QWidget*(QWidget* parent)> annotationBar;
    // The EXIF commands' controls, made in `parent` below `grid`, which they edit, beside
    // `thumbnail`, the EXIF thumbnail they clear.
    std::function<void(QWidget* parent, TStringGrid& grid, TImageView& thumbnail)> exifCommands;
    // The IPTC commands' controls, made in `parent` below `grid`, which they edit.
    std::function<void(QWidget* parent, TStringGrid& grid)> iptcCommands;
    // The notes page's controls, made on `page`, and its tab caption.
    std::function<void(QWidget* page)> notesPage;
    QString notesCaption;
};

// The selection and the info panel that shows it: the selection refresh that fills the preview,
// the EXIF, IPTC and GPS grids, the EXIF thumbnail, the notes box and the status bar from the
// selected image, and the grids' cell rules. It builds the info panel, with the pages' other
// controls made by those who use them. When the notebook has no image left, what shows the
// selection is emptied (the preview and the notes box empty themselves).
class TSelectionController : private INotebookObserver {
public:
    // The refresh shows the image selected in `images`' views in `preview`, in the grids and in
    // the `status` bar, and tells `selection` it is shown. `refreshed` is told after every
    // refresh, also one that found nothing to show.
    TSelectionController(TImageStore& images, TImageView& preview, TSelection& selection,
                         TStatusBar& status, std::function<void()> refreshed);
    ~TSelectionController() override;
    TSelectionController(const TSelectionController&) = delete;
    TSelectionController& operator=(const TSelectionController&) = delete;

    void Build(QWidget* parent, const TInfoPages& pages);
    // The grids' cell rules: which cells are edited and how each is painted.
    void Connect();
    // The grids' header row and IPTC row names, and their first cells selected.
    void SetUp();
    // The info panel, for the window to place and to collapse.
    QWidget* Panel() const { return PanelFill9; }

    // The selection refresh, as a click on a thumbnail runs it: shows the image selected in the
    // strip, `idx`, and then tells `refreshed`.
    void ImageSelect(int idx);

private:
    // The refresh's showing; nothing is shown while no image is selected or `idx` names none.
    void Show(int idx);
    void ExifParamsToGrid();
    void GpsParamsToGrid();
    // Which of the three grids `grid` is, for the rules of its cells.
    MetadataGrid KindOf(const TStringGrid* grid) const;
    void SelectCell(TStringGrid* grid, int column, int row);
    void DrawCell(TStringGrid* grid, QPainter& painter, int column, int row, const QRect& rect,
                  bool focusedCurrent);
    // Empties the grids below their headers and writes the IPTC row names again.
    void EmptyGrids();
    // Empties the grids and selects their first cells again, as Clear All does.
    void ResetGrids();

    // The last image removed: the grids, the EXIF thumbnail, the name and size panels emptied.
    void ImageRemoved(int index, TImageId id) override;
    // Every image removed at once: the same, with the grids' first cells selected again.
    void ImagesCleared() override;
    void ShowNoImage();

    TPanel* PanelFill9 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TStringGrid *StringGrid1 = nullptr, *StringGrid2 = nullptr, *StringGrid3 = nullptr;
    TImageView* ThumbImage = nullptr;

    TImageStore& images_;
    TNotebookModel& notebook_;
    TImageView& preview_;
    TSelection& selection_;
    TStatusBar& status_;
    const std::function<void()> refreshed_;
};

}  // namespace kn
