#pragma once

#include "widgets/FramelessForm.h"

namespace kn {

// The print preview: lays the preview image out on a page and prints it.
class TPrintForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TPrintForm(QWidget* parent = nullptr);
};

}  // namespace kn
