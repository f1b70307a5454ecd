#pragma once

#include <QImage>
#include <QLabel>
#include <QRect>
#include <QSize>

#include "metadata/CodecSettings.h"
#include "widgets/FramelessForm.h"
#include "widgets/ImageView.h"
#include "widgets/Panel.h"

namespace kn {

// Where the transparent-colour picker puts its parts for one picture on one screen.
struct TTransparentLayout {
    QSize Shown;   // the picture as shown, every pixel one of the image's
    QSize Client;  // the window inside its border: the strip over the shown picture
    QRect Window;  // the whole window on the screen, border included
};

// The picture is shown 370 pixels high, smaller where the screen's work area `available` cannot
// hold it (never less than one pixel a side); the window is at least `minWidth` wide so that its
// instruction reads whole, never wider than the work area, and stands at the work area's centre.
TTransparentLayout TransparentPickerLayout(QSize image, const QRect& available, int minWidth);

// The transparent-colour picker of image saving: the image to be saved, scaled to fit the screen,
// under a strip that asks for a click. A press with any button on the picture takes the colour of
// the image pixel under the pointer; the release then closes the picker.
class TTransparentForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TTransparentForm(QWidget* parent = nullptr);

    // Shows `image` and waits until the picker closes. True when a press on the picture set
    // `picked` to its pixel's colour; closing without one (Esc, the window closed) is a cancel
    // and leaves `picked` as it was.
    bool Pick(const QImage& image, TRGB& picked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void TransparentImageMouseDown(Qt::MouseButton button, int x, int y);
    void TransparentImageMouseUp(Qt::MouseButton button, int x, int y);

private:
    TPanel* PanelFill1;
    QLabel* Label1;
    TImageView* TransparentImage;
    TRGB* picked_ = nullptr;
    bool pressed_ = false;
    QImage source_;  // the image whose pixels a press reads
};

}  // namespace kn
