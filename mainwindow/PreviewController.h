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
    // Starts with an empty view, as the window shows it before any image is added.
    void SetUp();

    // The preview's panel, which the window places under the strip and gives the pop-up menu.
    TPanel& Panel() const { return *pn_ImageView; }
    // The view that shows the selected image with its record, which the image commands save
    // and print.
    TImageView& View() const { return *ImageView1; }

    void ToggleView();
    void FitClick();
    void ZoomInClick();
    void ZoomOutClick();
    void OriginalSizeClick();
    void RotateLeftClick();
    void RotateRightClick();
    // Whether the zoom steps are offered: only while the image is not fitted to the view.
    bool ZoomStepsOffered() const { return !bt_FitImage->isChecked(); }

private:
    // A newly shown image is shown at the zoom the view gives it.
    void SelectionShown(int index) override;
    void ImageRemoved(int index, TImageId id) override;
    void ImagesCleared() override;
    // The button row stays centred in its bar as the bar resizes.
    void CentreButtons();
    // The label gives the view's zoom, or `zoom` as the view reports it turning the wheel.
    void WriteZoomLabel();
    void WriteZoomLabel(double zoom);
    // Shows nothing, with an empty record.
    void ShowNoImage();

    QWidget& strip_;
    TNotebookModel& notebook_;
    TSelection& selection_;
    TCommands& commands_;
    const std::vector<QPixmap>& menuGlyphs_;
    const TPreviewWindow window_;

    TPanel* pn_ImageView = nullptr;
    TImageView* ImageView1 = nullptr;
    TPanel* pn_SelectZoom = nullptr;
    TPanel* pn_ButtonsZoom = nullptr;
    QLabel* ZoomLabel = nullptr;
    TSpeedButton *bt_FitImage = nullptr, *bt_ZoomIn = nullptr, *bt_OriginalSize = nullptr,
                 *bt_ZoomOut = nullptr, *bt_RotateLeft = nullptr, *bt_RotateRight = nullptr;
};

}  // namespace kn
