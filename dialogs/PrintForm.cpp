/*
 * Builds and runs the print preview window: a preview view, two hidden thumbnail strips, the
 * image-size radio group, nine position buttons, and the Page Setup, Colour, Cancel and Print
 * buttons. Each showing adds the main preview image to PrintImages, selects it and has LayoutPage
 * compose a page from pageSetup_, the size choice, the pressed position and the paper colour.
 * Changes to the setup, the colour, the size or the position lay the page out again at
 * printIndex_. Print copies the composed page into PrintedPages and draws it on the sheet. The
 * printer is made lazily through MakePrinter, and closing clears the stored images through done.
 */
#include "dialogs/PrintForm.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <cmath>

#include "codec/QtBitmap.h"
#include "dialogs/DialogParts.h"
#include "platform/base/Error.h"
#include "platform/base/ErrorGuard.h"
#include "widgets/Colors.h"

namespace kn {
namespace {

// The view starts 25 pixels down and its height of 492 reaches the client's bottom (25 + 492 =
// 517). The column spans x 518 to 626, which leaves 5 pixels to the 631 edge.
constexpr QSize kClientSize(631, 517);
constexpr QRect kPrintView(0, 25, 513, 492);
constexpr int kColumnX = 518;
constexpr int kColumnWidth = 108;

// A position button's glyph: a sheet with a block where the image would stand.
QPixmap PositionGlyph(int row, int column) {
    // With a one-pixel pen, drawRect(0, 0, 17, 21) covers all 18x22 pixels. Blocks start at x 3, 7
    // or 11 and y 3, 9 or 15, so the last one ends at 15 and 19, inside the outline.
    QPixmap glyph(18, 22);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setPen(FormColor());
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, 17, 21);
    painter.fillRect(3 + column * 4, 3 + row * 6, 4, 4, FormColor());
    return glyph;
}

// A page-setup value in hundredths of a millimetre.
int Hundredths(double millimetres) {
    // Rounds to the nearest value under the default rounding mode: 25.4 mm gives 2540 even when
    // the product falls just below it.
    return int(std::nearbyint(millimetres * 100));
}

// Null when the system has no default printer. HighResolution makes the painter work in the
// printer's own resolution.
std::unique_ptr<QPrinter> DefaultPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

// Whether the printer has somewhere to send a page: a printer of the system, or a file.
bool HasDevice(const QPrinter& printer) {
    // A PDF printer needs a file name and a system printer needs a name. Printer() asks
    // MakePrinter again while this is false.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty();
}

}  // namespace

TPrintForm::TPrintForm(QWidget* parent)
    : TFramelessForm(parent, QStringLiteral("PrintForm"), kClientSize),
      MakePrinter(DefaultPrinter) {
    TDesignLayout* face = MakeDialogFace(this, kClientSize);
    const TCaptionParts caption =
        MakeCaptionPanel(*face, BgrColor(4755712), QStringLiteral("Print Preview"));

    // DrawBackBuffer lets PrintViewDrawBackBuffer draw the dotted margins over the image.
    PrintView = new TImageView(face->parentWidget(), QStringLiteral("PrintView"));
    face->Place(PrintView, kPrintView);
    PrintView->SetBackgroundColor(QColor(185, 185, 185));
    PrintView->SetAutoFit(true);
    PrintView->DrawBackBuffer = [this](QPainter& painter) { PrintViewDrawBackBuffer(painter); };

    Panel1 = new TPanel(PrintView, QStringLiteral("Panel1"));
    // Centred in the view: (513 - 185) / 2 = 164 and (492 - 41) / 2 = 225.
    Panel1->setGeometry((kPrintView.width() - 185) / 2, (kPrintView.height() - 41) / 2, 185, 41);
    Panel1->SetColor(Qt::white);
    Panel1->SetBorderColor(FormColor());
    Panel1->setFont(CaptionFont(16, true));
    Panel1->SetCaptionColor(FormColor());
    Panel1->SetCaption(QStringLiteral("Processing..."));
    Panel1->hide();

    // The name is chosen by comparing the loop pointer with &ThumbView1.
    for (TThumbView** strip : {&ThumbView1, &ThumbView2}) {
        *strip = new TThumbView(face->parentWidget(), strip == &ThumbView1
                                                          ? QStringLiteral("ThumbView1")
                                                          : QStringLiteral("ThumbView2"));
        (*strip)->SetStoreType(TStoreType::istNormal);
        (*strip)->hide();
    }
    // LayoutPage reads its image from ThumbView2's Bitmap(index), and Print reads ThumbView1's
    // Bitmap(0).
    ThumbView1->SetSource(&PrintedPages);
    ThumbView2->SetSource(&PrintImages);

    BuildSizeChoice(*face);
    BuildPositionButtons(*face);

    TSpeedButton* pageSetup = MakeTextButton(*face, "bt_PageSetup", QStringLiteral("Page &Setup"),
                                             QRect(kColumnX, 316, kColumnWidth, 30));
    TSpeedButton* printColor = MakeTextButton(*face, "bt_PrintColor", QStringLiteral("C&olor"),
                                              QRect(kColumnX, 352, 74, 30));
    Shape1 = new TPanel(face->parentWidget(), QStringLiteral("Shape1"));
    // The paper swatch sits 80 pixels right of the Colour button's left edge: x 598, width 28,
    // ending at 626.
    face->Place(Shape1, QRect(kColumnX + 80, 354, kColumnWidth - 80, 26));
    Shape1->SetBorderColor(Qt::black);
    Shape1->SetColor(paperColor_);
    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);

    TSpeedButton* cancel = MakeTextButton(*face, "bt_Cancel", QStringLiteral("&Cancel"),
                                          QRect(kColumnX, 444, kColumnWidth, 30));
    TSpeedButton* print = MakeTextButton(*face, "bt_Print", QStringLiteral("&Print"),
                                         QRect(kColumnX, 480, kColumnWidth, 30));
    SetFace(face->parentWidget());

    // By default this runs the modal Qt page-setup dialog on the given printer. A replacement only
    // has to change the printer's layout and return whether it was accepted.
    RunPageSetupDialog = [this](QPrinter& printer) {
        QPageSetupDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };

    // Every handler runs inside the error guard: a failure is reported and the window stays.
    const std::pair<QAbstractButton*, void (TPrintForm::*)()> handlers[] = {
        {caption.Exit, &TPrintForm::bt_ExitClick},     {pageSetup, &TPrintForm::bt_PageSetupClick},
        {printColor, &TPrintForm::bt_PrintColorClick}, {cancel, &TPrintForm::bt_CancelClick},
        {print, &TPrintForm::bt_PrintClick},
    };
    // The init-capture copies the member pointer, since C++17 lambdas cannot capture a structured
    // binding.
    for (const auto& [button, handler] : handlers)
        connect(button, &QAbstractButton::clicked, this,
                [this, h = handler] { RunGuarded([&] { (this->*h)(); }); });
    connect(rg_ImageSizeItems, &QButtonGroup::idClicked, this,
            [this] { RunGuarded([this] { rg_ImageSizeClick(); }); });
    // Leaves the preview blank until the first showing.
    FormCreate();
}

TPrintForm::~TPrintForm() = default;

namespace {

// A group box of the right column with its title, whose controls are placed on the returned
// layout in the box's coordinates.
TDesignLayout* MakeGroup(TDesignLayout& face, const char* name, const QString& title,
                         const QRect& place) {
    auto* group = new QGroupBox(title, face.parentWidget());
    group->setObjectName(QString::fromLatin1(name));
    group->setFont(CaptionFont(12, true));
    // The box's controls are placed on this inner layout, in the box's own coordinates.
    TDesignLayout* inner = face.PlaceContainer(group, place);
    // The title, where the style draws it, with as much room after it as before.
    inner->Reserve(QRect(0, 0, place.width(), 16), [group] {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, group);
        // The title's end plus the room before it: a title from x 8 to x 80 gives 81 + 8 = 89
        // wide, and its bottom + 1 high.
        return QSize(title.right() + 1 + title.left(), title.bottom() + 1);
    });
    return inner;
}

}  // namespace

void TPrintForm::BuildSizeChoice(TDesignLayout& face) {
    TDesignLayout* group = MakeGroup(face, "rg_ImageSize", QStringLiteral("Image Size"),
                                     QRect(kColumnX, 32, kColumnWidth, 100));
    rg_ImageSizeItems = new QButtonGroup(group->parentWidget());
    rg_ImageSizeItems->setObjectName(QStringLiteral("rg_ImageSizeItems"));
    const QString items[] = {QStringLiteral("Normal"), QStringLiteral("Fit to Page"),
                             QStringLiteral("Stretch")};
    // The rows start at y 22, 46 and 70; the last one ends at 92, inside the group's 100. Each
    // button's id is its index in items.
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(items[i], group->parentWidget());
        item->setObjectName(QStringLiteral("rg_ImageSize_%1").arg(i));
        item->setFont(CaptionFont(12));
        group->Place(item, QRect(8, 22 + 24 * i, kColumnWidth - 12, 22));
        rg_ImageSizeItems->addButton(item, i);
    }
    rg_ImageSizeItems->button(psFitToPage)->setChecked(true);
}

void TPrintForm::BuildPositionButtons(TDesignLayout& face) {
    TDesignLayout* group = MakeGroup(face, "GroupBox1", QStringLiteral("Print Position"),
                                     QRect(kColumnX, 140, kColumnWidth, 122));
    using P = TPrintPosition;
    // A 3x3 grid whose rows and columns match the place on the page; Center starts pressed.
    PositionButton(*group, "bt_LeftTop", P::LeftTop, 0, 0);
    PositionButton(*group, "bt_Top", P::Top, 0, 1);
    PositionButton(*group, "bt_RightTop", P::RightTop, 0, 2);
    PositionButton(*group, "bt_Left", P::Left, 1, 0);
    PositionButton(*group, "bt_Center", P::Center, 1, 1)->setChecked(true);
    PositionButton(*group, "bt_Right", P::Right, 1, 2);
    PositionButton(*group, "bt_LeftBottom", P::LeftBottom, 2, 0);
    PositionButton(*group, "bt_Bottom", P::Bottom, 2, 1);
    PositionButton(*group, "bt_RightBottom", P::RightBottom, 2, 2);
}

TSpeedButton* TPrintForm::PositionButton(TDesignLayout& group, const char* name,
                                         TPrintPosition position, int row, int column) {
    auto* button = new TSpeedButton(group.parentWidget(), QString::fromLatin1(name));
    // Columns at x 8, 40 and 72 end at 100, inside the 108 width. Rows at y 22, 54 and 86 end at
    // 114, inside 122.
    group.Place(button, QRect(8 + column * 32, 22 + row * 32, 28, 28));
    button->setCheckable(true);
    button->SetGlyph(PositionGlyph(row, column));
    button->SetHoverColor(Qt::white);
    // The pressed place stands out from the others.
    const auto shade = [button](bool pressed) {
        button->SetColor(pressed ? QColor(230, 170, 120) : QColor(255, 228, 202));
    };
    shade(false);
    connect(button, &QAbstractButton::toggled, this, shade);
    // Stored at row * 3 + column, for example Right (row 1, column 2) at 5. PressedPosition scans
    // them in this order.
    positions_[std::size_t(row * 3 + column)] = {button, position};
    // One group in which every button may be up: pressing one releases the others, and
    // clicking the pressed one releases it.
    connect(button, &QAbstractButton::clicked, this, [this, button] {
        if (button->isChecked()) {
            for (const auto& [other, unused] : positions_) {
                if (other != button)
                    other->setChecked(false);
            }
        }
        RunGuarded([this] { bt_CenterClick(); });
    });
    return button;
}

int TPrintForm::ImageSizeIndex() const {
    // QButtonGroup::checkedId gives -1 when no button is checked.
    return rg_ImageSizeItems->checkedId();
}

TPrintPosition TPrintForm::PressedPosition() const {
    for (const auto& [button, position] : positions_) {
        if (button->isChecked())
            return position;
    }
    // Reached when every button is up, which clicking the pressed one allows.
    return TPrintPosition::None;
}

QPrinter* TPrintForm::Printer() {
    // While there is no printer, each use asks again: one may have been set up since.
    if (!printer_ || !HasDevice(*printer_)) {
        // An empty MakePrinter counts as no printer. A new printer gets pageSetup_, so it prints
        // the paper the preview shows.
        std::unique_ptr<QPrinter> made = MakePrinter ? MakePrinter() : nullptr;
        if (made) {
            ApplyPageSetup(pageSetup_, *made);
            printer_ = std::move(made);
        }
    }
    // An old printer without a device is kept but not returned, so callers see null.
    return printer_ && HasDevice(*printer_) ? printer_.get() : nullptr;
}

TPageSetup TPrintForm::PageSetupFromLayout(const QPageLayout& layout) {
    // fullRect is the whole sheet in the layout's orientation. A landscape layout therefore gives
    // a width greater than the height, which ApplyPageSetup reads back as landscape.
    const QRectF page = layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    TPageSetup setup;
    setup.PageWidth = Hundredths(page.width());
    setup.PageHeight = Hundredths(page.height());
    setup.MarginLeft = Hundredths(margins.left());
    setup.MarginTop = Hundredths(margins.top());
    setup.MarginRight = Hundredths(margins.right());
    setup.MarginBottom = Hundredths(margins.bottom());
    return setup;
}

void TPrintForm::ApplyPageSetup(const TPageSetup& setup, QPrinter& printer) {
    // For example, 29700 x 21000 gives landscape on a 210 x 297 mm portrait size. FuzzyMatch lets
    // a size close to a standard one take that standard size.
    const bool landscape = setup.PageWidth > setup.PageHeight;
    const QSizeF portrait(std::min(setup.PageWidth, setup.PageHeight) / 100.0,
                          std::max(setup.PageWidth, setup.PageHeight) / 100.0);
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    const QMarginsF margins(setup.MarginLeft / 100.0, setup.MarginTop / 100.0,
                            setup.MarginRight / 100.0, setup.MarginBottom / 100.0);
    const QPageLayout layout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                             margins, QPageLayout::Millimeter);
    // A printer that cannot print this close to the edge refuses the margins: it keeps the paper
    // and its own margins, which its page-setup dialog then shows.
    if (!printer.setPageLayout(layout)) {
        printer.setPageSize(size);
        printer.setPageOrientation(layout.orientation());
    }
}

void TPrintForm::FormCreate() {
    PrintView->Clear();
    PrintView->repaint();
}

void TPrintForm::showEvent(QShowEvent* event) {
    TFramelessForm::showEvent(event);
    if (event->spontaneous())
        return;  // the desktop showing it again (after a minimize) is no new use of the window
    // Centred at each new showing, so it never keeps a place from a former use.
    MoveToDesktopCentre();
    RunGuarded([this] { FormShow(); });
}

void TPrintForm::FormShow() {
    // The paper is white again at each showing, and the old page is dropped.
    paperColor_ = Qt::white;
    ColorDialog1->setCurrentColor(Qt::white);
    pageBitmap_ = TImageBitmap();
    ThumbView2->DeselectAll();
    // FormCloseQuery clears PrintImages, so after this the list holds one image per showing. The
    // last one, the image just added, is selected and laid out.
    PrintImages.Add(mainPreviewImage_);
    ThumbView2->ImagesChanged();
    ThumbView2->repaint();
    ThumbView2->SetSelectedImage(ThumbView2->ImageCount() - 1);
    printIndex_ = ThumbView2->SelectedImage();
    LayoutPage(printIndex_);
}

void TPrintForm::LayoutPage(int index) {
    // repaint paints the notice at once, because composing blocks the event loop. HidePanel hides
    // it on every way out, also when ComposePage throws.
    Panel1->show();
    Panel1->repaint();
    PrintView->Clear();
    struct HidePanel {
        TPanel* panel;
        ~HidePanel() { panel->hide(); }
    } processing{Panel1};

    pageMargins_ = PageMarginsOf(pageSetup_);
    Shape1->SetColor(paperColor_);
    // An index outside the strip passes an empty bitmap to ComposePage.
    const TImageBitmap image = index >= 0 && index < ThumbView2->ImageCount()
                                   ? BitmapFromQImage(ThumbView2->Bitmap(index))
                                   : TImageBitmap();
    // The paper is always opaque, whatever alpha the chosen colour had.
    const TRgba paper{std::uint8_t(paperColor_.red()), std::uint8_t(paperColor_.green()),
                      std::uint8_t(paperColor_.blue()), 255};
    pageBitmap_ = ComposePage(image, pageSetup_, ImageSizeIndex(), PressedPosition(), paper);
    PrintView->SetImage(QImageFromBitmap(pageBitmap_));
    PrintView->repaint();
}

void TPrintForm::PrintViewDrawBackBuffer(QPainter& painter) {
    if (PrintView->IsEmpty())
        return;
    // Recomputed at each paint, so the dots follow the current setup.
    pageMargins_ = PageMarginsOf(pageSetup_);
    const QRectF shown = PrintView->ShownRect();
    const std::optional<TViewRect> rect =
        MarginRectInView(pageMargins_, shown.x(), shown.y(), PrintView->width(),
                         PrintView->height(), PrintView->Image().width());
    // Nothing is drawn when the margins do not map into the view or leave no area.
    if (!rect || rect->Right <= rect->Left || rect->Bottom <= rect->Top)
        return;
    // A focus rectangle: dots that invert what lies under them, so they show on any paper.
    QPen dots(Qt::white);
    dots.setCosmetic(true);
    dots.setDashPattern({1, 1});
    painter.setPen(dots);
    painter.setBrush(Qt::NoBrush);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // A QRect made from two points includes both corners, so the 1 subtracted keeps Right and
    // Bottom outside: Left 10 and Right 20 give a width of 10.
    painter.drawRect(
        QRect(QPoint(rect->Left, rect->Top), QPoint(rect->Right - 1, rect->Bottom - 1)));
}

void TPrintForm::bt_PageSetupClick() {
    QPrinter* printer = Printer();
    // Without a printer the dialog still sets the paper: on a printer of its own that writes
    // nowhere.
    QPrinter noPrinter(QPrinter::HighResolution);
    if (!printer) {
        // A PDF printer without a file name has no device. It lives only in this call, so the
        // setup is kept only in pageSetup_.
        noPrinter.setOutputFormat(QPrinter::PdfFormat);
        ApplyPageSetup(pageSetup_, noPrinter);
        printer = &noPrinter;
    }
    if (!RunPageSetupDialog(*printer)) {
        // The printer keeps the paper the page is laid out on.
        ApplyPageSetup(pageSetup_, *printer);
        return;
    }
    // Accepted: the values are read back from the printer's layout, which also covers the fallback
    // in ApplyPageSetup.
    pageSetup_ = PageSetupFromLayout(printer->pageLayout());
    LayoutPage(printIndex_);
}

void TPrintForm::bt_PrintColorClick() {
    // The dialog opens at the current colour; cancelling leaves it unchanged.
    ColorDialog1->setCurrentColor(paperColor_);
    if (ColorDialog1->exec() != QDialog::Accepted)
        return;
    paperColor_ = ColorDialog1->selectedColor();
    Shape1->SetColor(paperColor_);
    LayoutPage(printIndex_);
}

void TPrintForm::bt_CenterClick() {
    LayoutPage(printIndex_);
}

void TPrintForm::rg_ImageSizeClick() {
    // The size choice re-reads the selection, so a changed selection in the strip is used.
    printIndex_ = ThumbView2->SelectedImage();
    LayoutPage(printIndex_);
}

void TPrintForm::ThumbView2DblClick() {
    printIndex_ = ThumbView2->SelectedImage();
    LayoutPage(printIndex_);
}

void TPrintForm::bt_PrintClick() {
    // The strip holds only the page now in the view, so Bitmap(0) below is that page.
    PrintedPages.Clear();
    ThumbView1->ImagesCleared();
    PrintedPages.Add(PrintView->Image());
    ThumbView1->ImagesChanged();
    ThumbView1->repaint();
    ThumbView1->SetSelectedImage(ThumbView1->ImageCount() - 1);

    QPrinter* printer = Printer();
    // The error guard reports this and the window stays open.
    if (!printer)
        throw Error("No printer is available.");
    // The name the error messages show: the PDF file or the system printer.
    const QString name = printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName()
                                                                        : printer->printerName();
    // The page image holds the margins already: it is fitted to the whole sheet, as far as the
    // printer can print, so that the margins are not applied twice.
    const bool fullPage = printer->fullPage();
    printer->setFullPage(true);
    // Restores the printer's full-page setting on every exit, including the throws below.
    struct RestoreMode {
        QPrinter* printer;
        bool fullPage;
        ~RestoreMode() { printer->setFullPage(fullPage); }
    } restore{printer, fullPage};

    QPainter painter;
    if (!painter.begin(printer))
        throw Error("Cannot start printing on \"" + name.toStdString() + "\".");
    const QPageLayout layout = printer->pageLayout();
    const QRect sheet = layout.fullRectPixels(printer->resolution());
    const QRectF sheetUnits = layout.fullRect();
    // Converts layout units to device pixels. For A4 at 1200 dpi, 210 mm gives 9921 pixels, about
    // 47.24 per millimetre. A zero-width sheet gives 0, so nothing is removed.
    const double perUnit = sheetUnits.width() > 0 ? sheet.width() / sheetUnits.width() : 0;
    const QMarginsF unprintable = layout.minimumMargins() * perUnit;
    const QRect area = QRectF(sheet).marginsRemoved(unprintable).toRect();

    const QImage page = ThumbView1->Bitmap(0);
    // Fits while keeping the proportions, then centres. A 1000x1500 page in a 9000x12000 area
    // becomes 8000x12000 at x offset 500.
    const QSize fitted = page.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.x() + (area.width() - fitted.width()) / 2,
                       area.y() + (area.height() - fitted.height()) / 2, fitted.width(),
                       fitted.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, page);
    // A failed end or a printer in its error state is reported as a failed print.
    if (!painter.end() || printer->printerState() == QPrinter::Error)
        throw Error("Printing on \"" + name.toStdString() + "\" failed.");
}

void TPrintForm::bt_CancelClick() {
    // close ends in done, which clears the stored images.
    close();
}

void TPrintForm::bt_ExitClick() {
    close();
}

void TPrintForm::FormCloseQuery() {
    pageBitmap_ = TImageBitmap();
    PrintedPages.Clear();
    PrintImages.Clear();
    for (TThumbView* strip : {ThumbView1, ThumbView2}) {
        strip->ImagesCleared();
        strip->DeselectAll();
    }
    PrintView->Clear();
    mainPreviewImage_ = QImage();
}

void TPrintForm::done(int result) {
    // The images are freed before the base class ends the dialog. Closing by any way passes
    // through here.
    FormCloseQuery();
    TFramelessForm::done(result);
}

}  // namespace kn
