#pragma once

#include <QLabel>

#include "notebook/NotebookModel.h"
#include "widgets/ImageView.h"
#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"

namespace kn {

class TMainForm;

// The preview below the strip: switching between the strip alone and the strip above the
// preview, the zoom buttons and label, Fit, the two rotations and the centring of the button
// bar. The preview keeps its own copy of the selected image's record; it shows nothing once the
// notebook has no image left.
class TPreviewController : private INotebookObserver {
public:
    explicit TPreviewController(TMainForm& form);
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
    void WriteZoomLabel();
    void WriteZoomLabel(double zoom);
    // Whether the zoom steps are offered: only while the image is not fitted to the view.
    bool ZoomStepsOffered() const { return !bt_FitImage->isChecked(); }
    // Shows nothing, with an empty record.
    void ShowNoImage();

    TPanel* pn_ImageView;
    TImageView* ImageView1;
    TPanel* pn_SelectZoom;
    TPanel* pn_ButtonsZoom;
    QLabel* ZoomLabel;
    TSpeedButton *bt_FitImage, *bt_ZoomIn, *bt_OriginalSize, *bt_ZoomOut, *bt_RotateLeft,
        *bt_RotateRight;

private:
    void ImageRemoved(int index, TImageId id) override;
    void ImagesCleared() override;

    TMainForm& form_;
};

}  // namespace kn
