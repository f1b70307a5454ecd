#pragma once

#include <QCheckBox>
#include <QStringList>
#include <functional>

#include "mainwindow/Selection.h"
#include "notebook/NotebookModel.h"
#include "widgets/ImageView.h"
#include "widgets/SpeedButton.h"
#include "widgets/StringGrid.h"

namespace kn {

class TCommands;
class TImageStore;
struct TMetadataCommandParts;

// Editing the selected image's metadata in the grids: Clear Exif and Save Changes with the
// thumbnail check box on the "Edit Exif" page, Clear IPTC and Save Changes on the "Edit IPTC"
// page (the same in both programs). What is typed into the grids is the user's work: it knows
// what each grid showed for the shown image, and StoreTypedEdits stores what was typed since
// through the pages' Save Changes before anything else takes the grids' place.
class TMetadataEditingController : private ISelectionObserver {
public:
    // The commands edit the records of the image selected in `images` and `preview`'s copy of
    // it; their buttons are made by the window's `commands`. `refresh` is the selection refresh,
    // which shows image `index` again once an EXIF command has changed it. The grids show the
    // image `selection` last showed.
    TMetadataEditingController(TImageStore& images, TImageView& preview, TSelection& selection,
                               TCommands& commands, std::function<void(int index)> refresh);
    ~TMetadataEditingController() override;
    TMetadataEditingController(const TMetadataEditingController&) = delete;
    TMetadataEditingController& operator=(const TMetadataEditingController&) = delete;

    // The EXIF commands' controls, made in `parent` below `grid`, which they read and write,
    // beside `thumbnail`, the EXIF thumbnail that Clear Exif empties.
    void BuildExifButtons(QWidget* parent, TStringGrid& grid, TImageView& thumbnail);
    // The IPTC commands' buttons, made in `parent` below `grid`, which they read and write.
    void BuildIptcButtons(QWidget* parent, TStringGrid& grid);

    void ClearExif();
    void SaveExifChanges();
    void ClearIptc();
    void SaveIptcChanges();

    // The image the grids show when one of them holds a value typed since it showed that image's
    // values, or since they were stored (a cell still in its editor is committed and counts);
    // else -1.
    int TypedImage() const;
    // Stores such values into the image the grids show (the selected image) through IPTC and
    // then EXIF Save Changes, with their checks. `showAfter`: the EXIF grid's store ends with the
    // selection refresh, as its button's does; without it the caller shows an image itself. A
    // value that cannot be stored raises kn::Error naming the image and the rows typed into,
    // and nothing of that grid is stored.
    void StoreTypedEdits(bool showAfter);

private:
    TMetadataCommandParts Parts(std::function<void(int index)> refresh) const;
    // What the grids show now is what the image's record holds.
    void MarkExifStored();
    void MarkIptcStored();
    // The value rows of `grid` whose text is not `stored`'s, by their labels.
    static QStringList TypedRows(const TStringGrid& grid, const QStringList& stored);
    // Runs `store`, a grid's Save Changes; its refusal is raised again naming the typed rows.
    void StoreGrid(const TStringGrid& grid, const QStringList& stored,
                   const std::function<void()>& store) const;

    void SelectionShown(int index) override;

    TSpeedButton *bt_ClearExif = nullptr, *bt_AssignExif = nullptr;
    QCheckBox* cb_AddThumbnail = nullptr;
    TSpeedButton *bt_ClearIPTC = nullptr, *SpeedButton14 = nullptr;

    TImageStore& images_;
    TNotebookModel& notebook_;
    TImageView& preview_;
    TSelection& selection_;
    TCommands& commands_;
    const std::function<void(int index)> refresh_;
    TStringGrid* exifGrid_ = nullptr;
    TStringGrid* iptcGrid_ = nullptr;
    TImageView* exifThumbnail_ = nullptr;
    // The image the grids show, and their value cells as shown or last stored.
    TImageId shownId_ = 0;
    QStringList exifStored_, iptcStored_;
};

}  // namespace kn
