#pragma once

#include "platform/qt/FramelessForm.h"

namespace kn {

// The image file dialog: browses folders for image files and picks a name and format to save under.
class TSaveDialogForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TSaveDialogForm(QWidget* parent = nullptr);
};

}  // namespace kn
