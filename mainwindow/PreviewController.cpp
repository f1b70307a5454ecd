// The image view: switching between the strip alone and the strip above the preview, the zoom
// buttons and label, Fit, the two rotations and the centring of the button bar.
#include "mainwindow/PreviewController.h"

#include "mainwindow/Commands.h"
#include "mainwindow/FormParts.h"
#include "mainwindow/logic/ViewZoom.h"
#include "platform/base/ErrorGuard.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"

namespace kn {

TPreviewController::TPreviewController(QWidget& strip, TNotebookModel& notebook,
                                       TSelection& selection, TCommands& commands,
                                       const std::vector<QPixmap>& menuGlyphs,
                                       TPreviewWindow window)
    : strip_(strip),
      notebook_(notebook),
      selection_(selection),
      commands_(commands),
      menuGlyphs_(menuGlyphs),
      window_(std::move(window)) {
    // Both registrations are undone in the destructor in reverse order; the notebook and the
    // selection must outlive this controller.
    notebook_.AddObserver(this);
    selection_.AddObserver(this);
}

TPreviewController::~TPreviewController() {
    selection_.RemoveObserver(this);
    notebook_.RemoveObserver(this);
}

void TPreviewController::ImageRemoved(int, TImageId) {
    // The view exists only after Build; only the removal of the last image clears it.
    if (ImageView1 && notebook_.Count() == 0)
        ShowNoImage();
}

void TPreviewController::ImagesCleared() {
    if (ImageView1)
        ShowNoImage();
}

void TPreviewController::SelectionShown(int) {
    // The label exists only after Build.
    if (ZoomLabel)
        WriteZoomLabel();
}

void TPreviewController::Build(QWidget* parent) {
    pn_ImageView = new TPanel(parent, QStringLiteral("pn_ImageView"));
    auto* preview = Column(pn_ImageView);
    ImageView1 = new TImageView(pn_ImageView, QStringLiteral("ImageView1"));
    ImageView1->SetWallpaper(WallpaperTile(QColor(70, 70, 70)));
    // The view starts fitted, matching the Fit button that is made checked below.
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
    // BuildToolRow makes the zoom bar's buttons, so it must run before the Button lookups below.
    commands_.BuildToolRow(ToolRow::ZoomBar, pn_ButtonsZoom, zoomRow, QSize(28, 22), 10);
    TCommands& commands = commands_;
    bt_FitImage = commands.Button(Command::FitImage);
    bt_FitImage->setCheckable(true);
    // Checked from the start, so ZoomStepsOffered is false until the user turns Fit off.
    bt_FitImage->setChecked(true);
    bt_ZoomIn = commands.Button(Command::ZoomIn);
    bt_OriginalSize = commands.Button(Command::OriginalSize);
    bt_ZoomOut = commands.Button(Command::ZoomOut);
    bt_RotateLeft = commands.Button(Command::RotateLeft);
    bt_RotateRight = commands.Button(Command::RotateRight);
    // The row is placed by CentreButtons, centred in the bar.
    pn_ButtonsZoom->move(0, 1);
    preview->addWidget(ImageView1, 1);
    preview->addWidget(pn_SelectZoom);
    // Both start hidden: the window opens with the strip alone, and ToggleView shows them.
    ImageView1->hide();
    pn_ImageView->hide();
}

void TPreviewController::Connect() {
    // The zoom buttons stay centred in their bar as it resizes.
    QObject::connect(pn_SelectZoom, &TPanel::Resized, pn_SelectZoom,
                     [this] { RunGuarded([&] { CentreButtons(); }); });
    // The view uses this step function for wheel zooming and reports the result through its ZoomIn
    // and ZoomOut signals.
    ImageView1->WheelZoom = WheelZoomStep;
    QObject::connect(ImageView1, &TImageView::ZoomIn, ImageView1,
                     [this](double zoom) { RunGuarded([&] { WriteZoomLabel(zoom); }); });
    QObject::connect(ImageView1, &TImageView::ZoomOut, ImageView1,
                     [this](double zoom) { RunGuarded([&] { WriteZoomLabel(zoom); }); });
}

void TPreviewController::SetUp() {
    ImageView1->Clear();
    ImageView1->repaint();
}

void TPreviewController::ToggleView() {
    window_.closeHoverMenus();
    // The next layout is chosen from whether the preview shows now; hiding the view decides the
    // toggle.
    const ViewLayout& next = ToggledLayout(!ImageView1->isHidden());
    QWidget* strip = &strip_;
    if (next.previewVisible) {
        // While the preview shows, the strip keeps a fixed height; when it hides, the minimum and
        // maximum heights are reset so the strip can take the whole column.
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
    // The layout's imageIndex picks the glyph from menuGlyphs_, so it must be within that vector.
    commands_.Relabel(Command::ViewSelected, caption,
                      menuGlyphs_[static_cast<size_t>(next.imageIndex)]);
    WriteZoomLabel();
}

// The button row stays centred in its bar, its left edge going negative when the bar is
// narrower than the row.
void TPreviewController::CentreButtons() {
    // The vertical offset of 1 places the 22-pixel row inside the 24-pixel bar.
    pn_ButtonsZoom->move(CenteredLeft(pn_SelectZoom->width(), pn_ButtonsZoom->width()), 1);
    WriteZoomLabel();
}

void TPreviewController::FitClick() {
    // Fitting follows the button's checked state; updateActions then lets the zoom commands follow
    // ZoomStepsOffered.
    ImageView1->SetAutoFit(bt_FitImage->isChecked());
    window_.updateActions();
    ImageView1->Update();
    WriteZoomLabel();
}

void TPreviewController::ZoomInClick() {
    // The new zoom is computed from the view's current zoom, so repeated clicks step on from
    // wherever the wheel or Fit left it.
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

// Only the preview's pixels turn: the stored image and its records stay as they are.
void TPreviewController::RotateLeftClick() {
    ImageView1->RotateLeft();
}

void TPreviewController::RotateRightClick() {
    ImageView1->RotateRight();
}

void TPreviewController::WriteZoomLabel() {
    // Reads the zoom back from the view, so the label shows what the view applied rather than what
    // was asked.
    WriteZoomLabel(ImageView1->Zoom());
}

void TPreviewController::WriteZoomLabel(double zoom) {
    ZoomLabel->setText(QString::fromStdString(ZoomLabelText(zoom)));
}

void TPreviewController::ShowNoImage() {
    ImageView1->Clear();
    // The record is reset too, so View() holds no metadata of the removed image for the image
    // commands.
    ImageView1->IOParams().ResetMetadata();
    ImageView1->repaint();
}

}  // namespace kn
