#pragma once

#include <QCheckBox>
#include <functional>

#include "widgets/ImageView.h"
#include "widgets/SpeedButton.h"
#include "widgets/StringGrid.h"

namespace kn {

class TCommands;
class TImageStore;
struct TMetadataCommandParts;

// Editing the selected image's metadata in the grids: Clear Exif and Save Changes with the
// thumbnail check box on the "Edit Exif" page, Clear IPTC and Save Changes on the "Edit IPTC"
// page (the same in both programs).
class TMetadataEditingController {
public:
    // The commands edit the records of the image selected in `images` and `preview`'s copy of
    // it; their buttons are made by the window's `commands`. `refresh` is the selection refresh,
    // which shows image `index` again once an EXIF command has changed it.
    TMetadataEditingController(TImageStore& images, TImageView& preview, TCommands& commands,
                               std::function<void(int index)> refresh);

    // The EXIF commands' controls, made in `parent` below `grid`, which they read and write,
    // beside `thumbnail`, the EXIF thumbnail that Clear Exif empties.
    void BuildExifButtons(QWidget* parent, TStringGrid& grid, TImageView& thumbnail);
    // The IPTC commands' buttons, made in `parent` below `grid`, which they read and write.
    void BuildIptcButtons(QWidget* parent, TStringGrid& grid);

    void ClearExif();
    void SaveExifChanges();
    void ClearIptc();
    void SaveIptcChanges();

private:
    TMetadataCommandParts Parts() const;

    TSpeedButton *bt_ClearExif = nullptr, *bt_AssignExif = nullptr;
    QCheckBox* cb_AddThumbnail = nullptr;
    TSpeedButton *bt_ClearIPTC = nullptr, *SpeedButton14 = nullptr;

    TImageStore& images_;
    TImageView& preview_;
    TCommands& commands_;
    const std::function<void(int index)> refresh_;
    TStringGrid* exifGrid_ = nullptr;
    TStringGrid* iptcGrid_ = nullptr;
    TImageView* exifThumbnail_ = nullptr;
};

}  // namespace kn
