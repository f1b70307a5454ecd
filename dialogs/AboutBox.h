#pragma once

#include "widgets/FramelessForm.h"

namespace kn {

// The About box.
class TAboutBox : public TFramelessForm {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace kn
