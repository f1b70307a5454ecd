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
#include "widgets/DesignLayout.h"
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
// each showing. The caller gives the image to print and shows the window modally. Its labels
// and buttons take the room their texts need in the desktop's fonts, the design's sizes being
// the least, and the window grows with them.
class TPrintForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TPrintForm(QWidget* parent = nullptr);
    ~TPrintForm() override;

    // The image to print, as the main window's preview shows it (turned as shown), taken at the
    // next showing.
    void SetMainPreviewImage(const QImage& image) { mainPreviewImage_ = image; }

    // The composition as it stands: the composed page (empty while the window is closed), its
    // margins in page pixels, the paper colour, the index of the placed image among the
    // window's images, and the page setup's values in hundredths of a millimetre.
    const TImageBitmap& PageBitmap() const { return pageBitmap_; }
    const TPageMargins& PageMargins() const { return pageMargins_; }
    const QColor& PaperColor() const { return paperColor_; }
    int PrintIndex() const { return printIndex_; }
    const TPageSetup& PageSetup() const { return pageSetup_; }

    // The item index of the image size choice (-1 when none is checked).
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

    // Closing by any way (Cancel, the exit button, Esc, the desktop) goes through here.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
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

private:
    void BuildSizeChoice(TDesignLayout& face);
    void BuildPositionButtons(TDesignLayout& face);
    TSpeedButton* PositionButton(TDesignLayout& group, const char* name, TPrintPosition position,
                                 int row, int column);

    std::array<std::pair<TSpeedButton*, TPrintPosition>, 9> positions_{};
    std::unique_ptr<QPrinter> printer_;

    TImageView* PrintView;
    TPanel* Panel1;          // "Processing..." over the preview while a page is laid out
    TThumbView* ThumbView1;  // hidden: the composed page while it is printed
    TThumbView* ThumbView2;  // hidden: the image to print, one per showing
    TThumbList PrintedPages, PrintImages;  // what the two hidden strips show
    QButtonGroup* rg_ImageSizeItems;       // ids 0 "Normal", 1 "Fit to Page", 2 "Stretch"
    TPanel* Shape1;                        // shows the paper colour
    QColorDialog* ColorDialog1;

    QImage mainPreviewImage_;
    TImageBitmap pageBitmap_;
    TPageMargins pageMargins_;
    QColor paperColor_ = Qt::white;
    int printIndex_ = 0;
    TPageSetup pageSetup_;  // the page-setup dialog's values
};

}  // namespace kn
