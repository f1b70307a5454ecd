#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>
#include <functional>
#include <vector>

#include "mainwindow/Selection.h"
#include "notebook/NotebookModel.h"
#include "widgets/ImageView.h"
#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"

namespace kn {

class TCommands;

// What the preview asks of the rest of the window.
struct TPreviewWindow {
    // Closes the hover menus, as every menu command does first.
    std::function<void()> closeHoverMenus;
    // Sets the enabled state of the commands from what the window offers now.
    std::function<void()> updateActions;
};

// The preview below the strip: switching between the strip alone and the strip above the
// preview, the zoom buttons and label, Fit, the two rotations and the centring of the button
// bar. The preview keeps its own copy of the selected image's record, and shows nothing once the
// notebook has no image left. `strip` is the panel of the strip above the preview, which gives
// the preview room or takes the whole column. Its buttons are made by the window's `commands`,
// and View Selected is captioned with the menus' glyphs `menuGlyphs` as the view switches.
class TPreviewController : private INotebookObserver, private ISelectionObserver {
public:
    TPreviewController(QWidget& strip, TNotebookModel& notebook, TSelection& selection,
                       TCommands& commands, const std::vector<QPixmap>& menuGlyphs,
                       TPreviewWindow window);
    ~TPreviewController() override;
    TPreviewController(const TPreviewController&) = delete;
    TPreviewController& operator=(const TPreviewController&) = delete;

    void Build(QWidget* parent);
    void Connect();

    void ToggleView();
    void CentreButtons();
    void FitClick();
    void ZoomInClick();
    void ZoomOutClick();
    void OriginalSizeClick();
    void RotateLeftClick();
    void RotateRightClick();
    void WriteZoomLabel();
    void WriteZoomLabel(double zoom);
    // Whether the zoom steps are offered: only while the image is not fitted to the view.
    bool ZoomStepsOffered() const { return !bt_FitImage->isChecked(); }
    // Shows nothing, with an empty record.
    void ShowNoImage();

    TPanel* pn_ImageView = nullptr;
    TImageView* ImageView1 = nullptr;
    TPanel* pn_SelectZoom = nullptr;
    TPanel* pn_ButtonsZoom = nullptr;
    QLabel* ZoomLabel = nullptr;
    TSpeedButton *bt_FitImage, *bt_ZoomIn, *bt_OriginalSize, *bt_ZoomOut, *bt_RotateLeft,
        *bt_RotateRight;

private:
    // A newly shown image is shown at the zoom the view gives it.
    void SelectionShown(int index) override;
    void ImageRemoved(int index, TImageId id) override;
    void ImagesCleared() override;

    QWidget& strip_;
    TNotebookModel& notebook_;
    TSelection& selection_;
    TCommands& commands_;
    const std::vector<QPixmap>& menuGlyphs_;
    const TPreviewWindow window_;
};

}  // namespace kn
