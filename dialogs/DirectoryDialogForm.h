#pragma once

#include "platform/qt/FramelessForm.h"

namespace kn {

// The folder picker: picks or creates a folder.
class TDirectoryDialogForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TDirectoryDialogForm(QWidget* parent = nullptr);
};

}  // namespace kn
