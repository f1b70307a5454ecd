#pragma once

#include "widgets/FramelessForm.h"

namespace kn {

// The transparent-colour picker of image saving: shows the image and takes the clicked colour.
class TTransparentForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TTransparentForm(QWidget* parent = nullptr);
};

}  // namespace kn
