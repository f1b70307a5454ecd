// The selection refresh and the three metadata grids: what the info panel, the preview and the
// status bar show of the selected image.
#include "mainwindow/SelectionController.h"

#include <QLabel>
#include <QLocale>

#include "codec/QtBitmap.h"
#include "mainwindow/FormParts.h"
#include "mainwindow/ImageStore.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/logic/IptcItems.h"
#include "mainwindow/logic/MetadataGrids.h"
#include "mainwindow/logic/StatusTexts.h"
#include "platform/base/CodePage.h"
#include "platform/bitmap/Geometry.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"

namespace kn {
namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The system locale's decimal point, so numbers in the grids use the user's separator.
std::string DecimalSeparator() {
    return QLocale::system().decimalPoint().toStdString();
}

void FillRows(TStringGrid& grid, const std::vector<GridRowText>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        // Row 0 holds the headers written in SetUp, so rows[0] goes to grid row 1, rows[1] to row
        // 2, and so on.
        const int row = static_cast<int>(i) + 1;
        grid.SetCells(0, row, Text(rows[i].label));
        grid.SetCells(1, row, Text(rows[i].value));
    }
}

// The strip above a grid that explains the two cell colours.
QWidget* Legend(QWidget* parent, bool withEditable) {
    auto* legend = new TPanel(parent);
    legend->setFixedHeight(17);
    legend->SetColor(kPanelFill);
    auto* layout = Row(legend);
    auto addSwatch = [&](const QColor& colour, const QString& text) {
        auto* swatch = new TPanel(legend);
        swatch->setFixedSize(32, 17);
        swatch->SetColor(colour);
        swatch->SetBorderColor(QColor(192, 192, 192));
        auto* label = new QLabel(text, legend);
        label->setFont(CaptionFont(11));
        layout->addWidget(swatch);
        layout->addSpacing(4);
        layout->addWidget(label);
        layout->addSpacing(16);
    };
    addSwatch(kNonEditable, QStringLiteral("Non-Editable Field"));
    // The GPS grid passes false and shows only the non-editable swatch.
    if (withEditable)
        addSwatch(kEditable, QStringLiteral("Editable Field"));
    layout->addStretch();
    return legend;
}

}  // namespace

TSelectionController::TSelectionController(TImageStore& images, TImageView& preview,
                                           TSelection& selection, TStatusBar& status,
                                           std::function<void()> refreshed)
    : images_(images),
      notebook_(images.Notebook()),
      preview_(preview),
      selection_(selection),
      status_(status),
      refreshed_(std::move(refreshed)) {
    // Only the notebook is observed; the selection is driven from Show, which records and
    // announces it.
    notebook_.AddObserver(this);
}

TSelectionController::~TSelectionController() {
    notebook_.RemoveObserver(this);
}

void TSelectionController::Build(QWidget* parent, const TInfoPages& pages) {
    PanelFill9 = new TPanel(parent, QStringLiteral("PanelFill9"));
    PanelFill9->setFixedWidth(435);
    PanelFill9->SetWallpaper(WallpaperTile(kPanelFill));
    auto* info = Column(PanelFill9);

    // The annotation bar comes first, above the tabs.
    info->addWidget(pages.annotationBar(PanelFill9));

    PageControl1 = new QTabWidget(PanelFill9);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    PageControl1->setFont(CaptionFont(11));
    info->addWidget(PageControl1, 1);

    // Edit Exif.
    auto* exifPage = new QWidget;
    auto* exif = Column(exifPage);
    StringGrid1 = new TStringGrid(exifPage, QStringLiteral("StringGrid1"), 2, 48);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* exifBottom = new TPanel(exifPage);
    exifBottom->setFixedHeight(116);
    exifBottom->SetColor(kPanelFill);
    ThumbImage = new TImageView(exifBottom, QStringLiteral("ThumbImage"));
    ThumbImage->setGeometry(0, 0, 104, 104);
    ThumbImage->SetBackgroundColor(Qt::black);
    ThumbImage->SetAutoFit(true);
    auto* exifImage = new QLabel(QStringLiteral("EXIF Image"), exifBottom);
    exifImage->setFont(CaptionFont(13, true));
    exifImage->setGeometry(112, 4, 120, 18);
    // The Exif page's commands are built on its bottom panel and given the grid and the thumbnail
    // view they work on.
    pages.exifCommands(exifBottom, *StringGrid1, *ThumbImage);
    exif->addWidget(Legend(exifPage, true));
    exif->addWidget(StringGrid1, 1);
    exif->addWidget(exifBottom);
    PageControl1->addTab(exifPage, QStringLiteral("Edit Exif"));

    // Edit IPTC.
    auto* iptcPage = new QWidget;
    auto* iptc = Column(iptcPage);
    StringGrid2 = new TStringGrid(iptcPage, QStringLiteral("StringGrid2"), 2, 32);
    auto* iptcBottom = new TPanel(iptcPage);
    iptcBottom->setFixedHeight(44);
    iptcBottom->SetColor(kPanelFill);
    pages.iptcCommands(iptcBottom, *StringGrid2);
    iptc->addWidget(Legend(iptcPage, true));
    iptc->addWidget(StringGrid2, 1);
    iptc->addWidget(iptcBottom);
    PageControl1->addTab(iptcPage, QStringLiteral("Edit IPTC"));

    // Exif GPS.
    auto* gpsPage = new QWidget;
    auto* gps = Column(gpsPage);
    StringGrid3 = new TStringGrid(gpsPage, QStringLiteral("StringGrid3"), 2, 39);
    StringGrid3->setFont(CaptionFont(11));
    gps->addWidget(Legend(gpsPage, false));
    gps->addWidget(StringGrid3, 1);
    PageControl1->addTab(gpsPage, QStringLiteral("Exif GPS"));

    // Add Notes.
    auto* notesPage = new QWidget;
    pages.notesPage(notesPage);
    // The notes tab's caption comes from the caller, as it differs when the notes are only shown.
    PageControl1->addTab(notesPage, pages.notesCaption);

    PageControl1->setCurrentIndex(0);
}

void TSelectionController::Connect() {
    for (TStringGrid* grid : {StringGrid1, StringGrid2, StringGrid3}) {
        // One handler serves all three grids: the captured grid tells KindOf which kind of cell
        // was selected.
        QObject::connect(grid, &TStringGrid::SelectCell, grid,
                         [this, grid](int column, int row) { SelectCell(grid, column, row); });
        grid->OnDrawCell = [this, grid](QPainter& painter, int column, int row, const QRect& rect,
                                        bool focused) {
            DrawCell(grid, painter, column, row, rect, focused);
        };
    }
}

MetadataGrid TSelectionController::KindOf(const TStringGrid* grid) const {
    // Any grid that is neither StringGrid2 nor StringGrid3 counts as the Exif grid.
    if (grid == StringGrid2)
        return MetadataGrid::Iptc;
    return grid == StringGrid3 ? MetadataGrid::Gps : MetadataGrid::Exif;
}

void TSelectionController::SetUp() {
    ThumbImage->Clear();
    ThumbImage->repaint();

    for (TStringGrid* grid : {StringGrid1, StringGrid2, StringGrid3}) {
        grid->SetCells(0, 0, QStringLiteral("Property name"));
        grid->SetCells(1, 0, QStringLiteral("Value"));
    }
    // The IPTC labels come from IptcItems, held in code page 1251 and converted to UTF-8 for
    // display.
    for (size_t i = 0; i < IptcItems.size(); ++i)
        StringGrid2->SetCells(0, static_cast<int>(i) + 1,
                              QString::fromStdString(Cp1251ToUtf8(IptcItems[i].name)));

    // Selecting cell (0, 1) in each grid sets its editing state for its first data row.
    for (TStringGrid* grid : {StringGrid1, StringGrid2, StringGrid3})
        SelectCell(grid, 0, 1);
    for (TStringGrid* grid : {StringGrid1, StringGrid2, StringGrid3})
        grid->viewport()->repaint();
}

void TSelectionController::ImageSelect(int idx) {
    Show(idx);
    // refreshed_ runs after Show even when Show returned early on an index out of range.
    refreshed_();
}

void TSelectionController::Show(int idx) {
    const int count = images_.Count();
    const int sel = images_.Selected();
    // Both idx and the store's selection must lie within the store; idx only names the file in the
    // status bar, while the selection drives everything below.
    if (count == 0 || idx < 0 || idx >= count || sel < 0 || sel >= count)
        return;
    ThumbImage->Clear();
    ThumbImage->repaint();
    TStatusBar::Set(status_.pn_FileName, images_.Name(idx));
    // Recorded before images_.Select and the decode below, so a failure in them still leaves the
    // selection at this image.
    selection_.Record(sel);
    images_.Select(sel);

    const QSize size = images_.ImageSize(sel);
    // A fitted preview is drawn from a stand-in at the scale it needs; the full pixels are
    // decoded when the view or a command asks for them.
    if (preview_.AutoFit())
        preview_.SetImage(images_.PreviewImage(sel, preview_.FitBox()), size,
                          images_.FullImageSource(sel));
    else
        preview_.SetImage(images_.FullImage(sel));
    // The preview gets its own copy of the stored record; the Exif grid and the thumbnail read
    // that copy.
    preview_.IOParams().CopyAllFrom(images_.Params(sel));
    preview_.update();
    TStatusBar::Set(status_.pn_ImageSize, Text(ImageSizeText(size.width(), size.height())));

    // Emptied first, so rows a previous image filled do not linger when this one fills fewer.
    EmptyGrids();
    ExifParamsToGrid();

    // The thumbnail stays in the record as stored; it is turned upright only to be shown.
    const TImageParams& params = preview_.IOParams();
    if (params.ExifThumbnail && !params.ExifThumbnail->Empty()) {
        TImageBitmap upright = params.ExifThumbnail->Clone();
        // The clone is turned, so the record's thumbnail keeps its stored orientation.
        ApplyExifOrientation(upright, params.Orientation);
        ThumbImage->SetImage(QImageFromBitmap(upright));
    } else {
        ThumbImage->Clear();
    }
    ThumbImage->repaint();

    // Only the value column is written; EmptyGrids has already put the IPTC labels back.
    const std::vector<GridRowText> iptc = IptcGridTexts(params.IptcInfo);
    for (size_t i = 0; i < iptc.size(); ++i)
        StringGrid2->SetCells(1, static_cast<int>(i) + 1, Text(iptc[i].value));

    // The GPS rows are read from the store's record for the selection, not from the preview's
    // copy.
    GpsParamsToGrid();
    // The notes box and the zoom label follow.
    selection_.Show(sel);
}

void TSelectionController::ExifParamsToGrid() {
    FillRows(*StringGrid1, ExifGridTexts(preview_.IOParams(), DecimalSeparator()));
}

void TSelectionController::GpsParamsToGrid() {
    const int sel = images_.Selected();
    if (sel < 0 || sel >= images_.Count())
        return;
    FillRows(*StringGrid3, GpsGridTexts(images_.Params(sel), DecimalSeparator()));
}

void TSelectionController::EmptyGrids() {
    // Rows start at 1, so the header row survives.
    for (TStringGrid* grid : {StringGrid1, StringGrid3, StringGrid2})
        for (int row = 1; row < grid->RowCount(); ++row) {
            grid->SetCells(0, row, QString());
            grid->SetCells(1, row, QString());
        }
    // The IPTC labels are fixed, so they are written back after the clearing above.
    for (size_t i = 0; i < IptcItems.size(); ++i)
        StringGrid2->SetCells(0, static_cast<int>(i) + 1,
                              QString::fromStdString(Cp1251ToUtf8(IptcItems[i].name)));
}

void TSelectionController::ResetGrids() {
    EmptyGrids();
    for (TStringGrid* grid : {StringGrid1, StringGrid2, StringGrid3}) {
        // Unlike ShowNoImage, a full clear also moves each grid's selection back to cell (0, 1).
        SelectCell(grid, 0, 1);
        grid->viewport()->repaint();
    }
}

void TSelectionController::ImageRemoved(int, TImageId) {
    // Only the removal of the last image clears the panel; otherwise the selection refresh shows
    // another image.
    if (images_.Count() == 0)
        ShowNoImage();
}

void TSelectionController::ImagesCleared() {
    ThumbImage->Clear();
    ThumbImage->repaint();
    ResetGrids();
    TStatusBar::Set(status_.pn_FileName, QString());
    TStatusBar::Set(status_.pn_ImageSize, QString());
}

void TSelectionController::ShowNoImage() {
    ThumbImage->Clear();
    ThumbImage->repaint();
    EmptyGrids();
    TStatusBar::Set(status_.pn_FileName, QString());
    TStatusBar::Set(status_.pn_ImageSize, QString());
}

// The EXIF grid's value cells can be edited except in the rows the editor does not write back.
void TSelectionController::SelectCell(TStringGrid* grid, int column, int row) {
    grid->SetCellEditing(GridCellEditable(KindOf(grid), column, row));
}

void TSelectionController::DrawCell(TStringGrid* grid, QPainter& painter, int column, int row,
                                    const QRect& rect, bool focusedCurrent) {
    // Row 0, the header row, is left without this painting.
    if (row < 1)
        return;
    // Colours depend on the grid's kind, the cell and whether it is the focused current cell.
    const CellPaint paint = GridCellPaint(KindOf(grid), column, row, focusedCurrent);
    painter.fillRect(rect,
                     QColor(paint.background.red, paint.background.green, paint.background.blue));
    painter.setPen(paint.whiteText ? QColor(Qt::white) : grid->palette().text().color());
    painter.setFont(grid->font());
    // The text is inset 2 pixels from the left and drawn on one line from the cell's top.
    painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     grid->Cells(column, row));
}

}  // namespace kn
