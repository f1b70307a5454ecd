#pragma once

#include "platform/qt/FramelessForm.h"

namespace kn {

// The notebook file dialog: picks a notebook file to open, or a folder and a name to save under.
class TOpenSaveGeneralForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TOpenSaveGeneralForm(QWidget* parent = nullptr);
};

}  // namespace kn
