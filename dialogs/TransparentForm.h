#pragma once

#include <QImage>
#include <QLabel>

#include "metadata/CodecSettings.h"
#include "widgets/FramelessForm.h"
#include "widgets/ImageView.h"
#include "widgets/Panel.h"

namespace kn {

// The transparent-colour picker of image saving: the image to be saved, scaled to 370 pixels
// high with every shown pixel one of the image's, under a strip that asks for a click. A press
// with any button takes the colour of the pixel under the pointer; the release closes the picker.
// It stands at the centre of the desktop and is as wide as the shown image.
class TTransparentForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TTransparentForm(QWidget* parent = nullptr);

    // Shows `image` and waits until the picker closes. A press sets `picked` to the colour of
    // the pressed pixel; closing without one (Esc) leaves it as it was.
    void Pick(const QImage& image, TRGB& picked);

    TPanel* PanelFill1;
    QLabel* Label1;
    TImageView* TransparentImage;

public slots:
    void TransparentImageMouseDown(Qt::MouseButton button, int x, int y);
    void TransparentImageMouseUp(Qt::MouseButton button, int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TRGB* picked_ = nullptr;
};

}  // namespace kn
