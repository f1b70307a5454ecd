// The image view: switching between the strip alone and the strip above the preview, the zoom
// buttons and label, Fit, the two rotations and the centring of the button bar.
#include "mainwindow/PreviewController.h"

#include "mainwindow/FormParts.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/logic/ViewZoom.h"
#include "platform/base/ErrorGuard.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"

namespace kn {

void TPreviewController::Build(QWidget* parent) {
    pn_ImageView = new TPanel(parent, QStringLiteral("pn_ImageView"));
    auto* preview = Column(pn_ImageView);
    ImageView1 = new TImageView(pn_ImageView, QStringLiteral("ImageView1"));
    ImageView1->SetWallpaper(WallpaperTile(QColor(70, 70, 70)));
    ImageView1->SetAutoFit(true);
    pn_SelectZoom = new TPanel(pn_ImageView, QStringLiteral("pn_SelectZoom"));
    pn_SelectZoom->setFixedHeight(24);
    pn_SelectZoom->SetColor(kPanelFill);
    pn_SelectZoom->SetBorderColor(Qt::black);
    pn_SelectZoom->setFont(CaptionFont(12));
    pn_ButtonsZoom = new TPanel(pn_SelectZoom, QStringLiteral("pn_ButtonsZoom"));
    pn_ButtonsZoom->setFixedSize(265, 22);
    auto* zoomRow = Row(pn_ButtonsZoom);
    ZoomLabel = new QLabel(QStringLiteral("Zoom:"), pn_ButtonsZoom);
    ZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    ZoomLabel->setFixedWidth(77);
    ZoomLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    zoomRow->addWidget(ZoomLabel);
    TCommands& commands = *form_.Commands;
    commands.BuildToolRow(ToolRow::ZoomBar, pn_ButtonsZoom, zoomRow, QSize(28, 22), 10);
    bt_FitImage = commands.Button(Command::FitImage);
    bt_FitImage->setCheckable(true);
    bt_FitImage->setChecked(true);
    bt_ZoomIn = commands.Button(Command::ZoomIn);
    bt_OriginalSize = commands.Button(Command::OriginalSize);
    bt_ZoomOut = commands.Button(Command::ZoomOut);
    bt_RotateLeft = commands.Button(Command::RotateLeft);
    bt_RotateRight = commands.Button(Command::RotateRight);
    // The row is placed by pn_ImageViewResize, centred in the bar.
    pn_ButtonsZoom->move(0, 1);
    preview->addWidget(ImageView1, 1);
    preview->addWidget(pn_SelectZoom);
    ImageView1->hide();
    pn_ImageView->hide();
}

void TPreviewController::Connect() {
    TMainForm* form = &form_;
    ImageView1->WheelZoom = WheelZoomStep;
    QObject::connect(ImageView1, &TImageView::ZoomIn, form,
                     [form](double zoom) { RunGuarded([&] { form->ImageView1ZoomIn(zoom); }); });
    QObject::connect(ImageView1, &TImageView::ZoomOut, form,
                     [form](double zoom) { RunGuarded([&] { form->ImageView1ZoomOut(zoom); }); });
    pn_SelectZoom->installEventFilter(form);
}

void TPreviewController::ToggleView() {
    form_.CloseHoverMenus();
    const ViewLayout& next = ToggledLayout(!ImageView1->isHidden());
    TPanel* strip = form_.Strip->pn_Thumbnails;
    if (next.previewVisible) {
        strip->setFixedHeight(next.stripHeight);
        pn_ImageView->show();
        ImageView1->show();
    } else {
        pn_ImageView->hide();
        ImageView1->hide();
        strip->setMinimumHeight(0);
        strip->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    const QString caption = QString::fromUtf8(next.caption.data(), next.caption.size());
    const QPixmap& glyph = form_.ImageList3[static_cast<size_t>(next.imageIndex)];
    form_.Commands->Relabel(Command::ViewSelected, caption, glyph);
    WriteZoomLabel();
}

// The button row stays centred in its bar, its left edge going negative when the bar is
// narrower than the row.
void TPreviewController::CentreButtons() {
    pn_ButtonsZoom->move(CenteredLeft(pn_SelectZoom->width(), pn_ButtonsZoom->width()), 1);
    WriteZoomLabel();
}

void TPreviewController::FitClick() {
    ImageView1->SetAutoFit(bt_FitImage->isChecked());
    form_.UpdateActions();
    ImageView1->Update();
    WriteZoomLabel();
}

void TPreviewController::ZoomInClick() {
    ImageView1->SetZoom(ZoomInStep(ImageView1->Zoom()));
    WriteZoomLabel();
}

void TPreviewController::ZoomOutClick() {
    ImageView1->SetZoom(ZoomOutStep(ImageView1->Zoom()));
    WriteZoomLabel();
}

void TPreviewController::OriginalSizeClick() {
    ImageView1->SetZoom(kOriginalZoom);
    WriteZoomLabel();
}

void TPreviewController::WriteZoomLabel() {
    WriteZoomLabel(ImageView1->Zoom());
}

void TPreviewController::WriteZoomLabel(double zoom) {
    ZoomLabel->setText(QString::fromStdString(ZoomLabelText(zoom)));
}

TPreviewController::TPreviewController(TMainForm& form) : form_(form) {
    form_.Notebook.AddObserver(this);
}

TPreviewController::~TPreviewController() {
    form_.Notebook.RemoveObserver(this);
}

void TPreviewController::ImageRemoved(int, TImageId) {
    if (form_.Notebook.Count() == 0)
        ShowNoImage();
}

void TPreviewController::ImagesCleared() {
    ShowNoImage();
}

void TPreviewController::ShowNoImage() {
    ImageView1->Clear();
    ImageView1->IOParams().ResetMetadata();
    ImageView1->repaint();
}

}  // namespace kn
