// The image view: switching between the strip alone and the strip above the preview, the zoom
// buttons and label, Fit, the two rotations and the centring of the button bar.
#include "mainwindow/MainForm.h"
#include "mainwindow/logic/ViewZoom.h"

namespace kn {

void TMainForm::bt_ViewImageClick() {
    ToolsPanelMouseEnter();
    const ViewLayout& next = ToggledLayout(!ImageView1->isHidden());
    if (next.previewVisible) {
        pn_Thumbnails->setFixedHeight(next.stripHeight);
        pn_ImageView->show();
        ImageView1->show();
    } else {
        pn_ImageView->hide();
        ImageView1->hide();
        pn_Thumbnails->setMinimumHeight(0);
        pn_Thumbnails->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    const QString caption = QString::fromUtf8(next.caption.data(), next.caption.size());
    const QPixmap& glyph = ImageList3[static_cast<size_t>(next.imageIndex)];
    bt_ViewImage->setText(caption);
    bt_ViewImage->SetGlyph(glyph);
    ViewSelected1->setText(caption);
    ViewSelected1->setIcon(QIcon(glyph));
    WriteZoomLabel();
}

// The button row stays centred in its bar, its left edge going negative when the bar is
// narrower than the row.
void TMainForm::pn_ImageViewResize() {
    pn_ButtonsZoom->move(CenteredLeft(pn_SelectZoom->width(), pn_ButtonsZoom->width()), 1);
    WriteZoomLabel();
}

void TMainForm::bt_FitImageClick() {
    const bool fit = bt_FitImage->isChecked();
    ImageView1->SetAutoFit(fit);
    for (TSpeedButton* button : {bt_ZoomIn, bt_OriginalSize, bt_ZoomOut})
        button->setEnabled(!fit);
    ImageView1->Update();
    WriteZoomLabel();
}

void TMainForm::bt_ZoomInClick() {
    ImageView1->SetZoom(ZoomInStep(ImageView1->Zoom()));
    WriteZoomLabel();
}

void TMainForm::bt_ZoomOutClick() {
    ImageView1->SetZoom(ZoomOutStep(ImageView1->Zoom()));
    WriteZoomLabel();
}

void TMainForm::bt_OriginalSizeClick() {
    ImageView1->SetZoom(kOriginalZoom);
    WriteZoomLabel();
}

void TMainForm::ImageView1ZoomIn(double zoom) {
    WriteZoomLabel(zoom);
}

void TMainForm::ImageView1ZoomOut(double zoom) {
    WriteZoomLabel(zoom);
}

// Only the preview's pixels turn: the stored image and its records stay as they are.
void TMainForm::bt_RotateLeftClick() {
    ImageView1->RotateLeft();
}

void TMainForm::bt_RotateRightClick() {
    ImageView1->RotateRight();
}

}  // namespace kn
