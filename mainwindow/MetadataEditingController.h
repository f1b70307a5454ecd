#pragma once

#include <QCheckBox>

#include "widgets/SpeedButton.h"

namespace kn {

class TMainForm;

// Editing the selected image's metadata in the grids: Clear Exif and Save Changes with the
// thumbnail check box on the "Edit Exif" page, Clear IPTC and Save Changes on the "Edit IPTC"
// page (the same in both programs).
class TMetadataEditingController {
public:
    explicit TMetadataEditingController(TMainForm& form) : form_(form) {}

    void BuildExifButtons(QWidget* parent);
    void BuildIptcButtons(QWidget* parent);

    void ClearExif();
    void SaveExifChanges();
    void ClearIptc();
    void SaveIptcChanges();

    TSpeedButton *bt_ClearExif, *bt_AssignExif;
    QCheckBox* cb_AddThumbnail;
    TSpeedButton *bt_ClearIPTC, *SpeedButton14;

private:
    TMainForm& form_;
};

}  // namespace kn
