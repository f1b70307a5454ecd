#pragma once

#include "widgets/FramelessForm.h"

namespace kn {

// The folder picker: picks or creates a folder.
class TDirectoryDialogForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TDirectoryDialogForm(QWidget* parent = nullptr);
};

}  // namespace kn
