#pragma once

#include <QButtonGroup>
#include <QColor>
#include <QColorDialog>
#include <QGroupBox>
#include <QImage>
#include <QPrinter>
#include <QRadioButton>
#include <array>
#include <functional>
#include <memory>

#include "platform/bitmap/PageLayout.h"
#include "widgets/CaptionDrag.h"
#include "widgets/FramelessForm.h"
#include "widgets/ImageView.h"
#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"
#include "widgets/ThumbList.h"
#include "widgets/ThumbView.h"

class QPageLayout;

namespace kn {

// The print preview: lays the main window's preview image out on one page (paper colour,
// margins, a size mode and one of nine places), shows the page with its margins dotted over
// it, and prints it as one image on the printer. Created once and kept for the run: the size
// mode, the place and the page setup keep what the user chose; the paper is white again at
// each showing. The caller puts the image in MainPreviewImage and shows the window modally.
class TPrintForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TPrintForm(QWidget* parent = nullptr);
    ~TPrintForm() override;

    // The image to print, as the main window's preview shows it (turned as shown).
    QImage MainPreviewImage;

    // Controls.
    TPanel* Face;
    TPanel* DrawPanel;
    TSpeedButton* bt_Exit;
    TCaptionDrag* Drag;  // DragActive, DragX, DragY
    TImageView* PrintView;
    TPanel* Panel1;          // "Processing..." over the preview while a page is laid out
    TThumbView* ThumbView1;  // hidden: the composed page while it is printed
    TThumbView* ThumbView2;  // hidden: the image to print, one per showing
    TThumbList PrintedPages, PrintImages;  // what the two hidden strips show
    QGroupBox* rg_ImageSize;
    QButtonGroup* rg_ImageSizeItems;  // ids 0 "Normal", 1 "Fit to Page", 2 "Stretch"
    QGroupBox* GroupBox1;
    TSpeedButton *bt_LeftTop, *bt_Top, *bt_RightTop, *bt_Left, *bt_Center, *bt_Right,
        *bt_LeftBottom, *bt_Bottom, *bt_RightBottom;
    TSpeedButton* bt_PageSetup;
    TSpeedButton* bt_PrintColor;
    TPanel* Shape1;  // shows the paper colour
    QColorDialog* ColorDialog1;
    TSpeedButton *bt_Cancel, *bt_Print;

    // The composition state.
    TImageBitmap PageBitmap;
    TPageMargins PageMargins;
    QColor PaperColor = Qt::white;
    int PrintIndex = 0;
    // The page setup's values in hundredths of a millimetre.
    TPageSetup PageSetupDialog1;

    // The item index of rg_ImageSize (-1 when none is checked).
    int ImageSizeIndex() const;
    // The pressed position button, as the page layout knows it.
    TPrintPosition PressedPosition() const;

    // Where the page is printed. By default the system's default printer, asked for when the
    // window first needs one and again while there is none; a factory returning nullptr means
    // no printer. Tests put a printer writing a PDF file here.
    std::function<std::unique_ptr<QPrinter>()> MakePrinter;
    // The printer that Page Setup configures and Print prints on; null when there is none.
    QPrinter* Printer();
    // Runs the page-setup dialog on the printer; true when it was accepted. Replaceable so that
    // a test can stand in for the user.
    std::function<bool(QPrinter& printer)> RunPageSetupDialog;

    // The page setup's values taken from a page layout (the dialog's outcome), and given to one.
    static TPageSetup PageSetupFromLayout(const QPageLayout& layout);
    static void ApplyPageSetup(const TPageSetup& setup, QPrinter& printer);

public slots:
    void FormCreate();
    void FormShow();
    // Frees the page and the stored images and blanks the preview; the window always closes.
    void FormCloseQuery();
    void LayoutPage(int index);
    void bt_PageSetupClick();
    void bt_PrintColorClick();
    void bt_CenterClick();
    void rg_ImageSizeClick();
    void ThumbView2DblClick();
    void bt_PrintClick();
    void bt_CancelClick();
    void bt_ExitClick();
    void PrintViewDrawBackBuffer(QPainter& painter);

    // Closing by any way (Cancel, the exit button, Esc, the desktop) goes through here.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildSizeChoice();
    void BuildPositionButtons();
    TSpeedButton* PositionButton(const char* name, TPrintPosition position, int row, int column);

    std::array<std::pair<TSpeedButton*, TPrintPosition>, 9> positions_{};
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace kn
