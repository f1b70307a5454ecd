#pragma once

#include <QImage>
#include <QLineEdit>
#include <string>
#include <vector>

#include "mainwindow/ImageFileLoad.h"
#include "notebook/NotebookModel.h"
#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"

namespace kn {

class TMainForm;

// The commands on the list of images: Add Image(s) through the image file dialog, files
// dropped on the window, Paste of the clipboard's image, Remove Image, Clear All, Copy, and
// Rename Image with its panel below the strip.
class TImageListController {
public:
    explicit TImageListController(TMainForm& form) : form_(form) {}

    void BuildRenamePanel(QWidget* parent);

    void AddImagesFromDialog();
    void AddImageFiles(const std::vector<std::string>& paths);
    void FormDropFiles(const std::vector<std::string>& paths);
    void PasteFromClipboard();
    void PasteImage(const QImage& image);
    void Remove();
    // Clear All: asks first when the notebook holds changes that are not saved.
    void RemoveAll();
    // Clear All's work, without a question: the window then shows an empty notebook, with no
    // file and no changes.
    void ClearAll();
    void Copy();
    // The rename panel opens showing the selected image's name, and shows the name of each
    // image selected while it is open; Accept (or Enter in its box) gives that image the box's
    // text.
    void OpenRenamePanel();
    void CloseRenamePanel();
    void AcceptRename();
    // The selection changed: an open rename panel shows the newly selected image's name.
    void SelectionChanged();

    TPanel* pn_Rename;
    TSpeedButton *bt_CloseRename, *bt_AcceptRename;
    QLineEdit* ed_RenameImage;

private:
    // The pictures of one file into the notebook with their names and notes, the EXIF
    // completion of the images a command added, and the selection, scroll and count steps that
    // end every adding command.
    void AppendPictures(const std::string& path, std::vector<TPreparedImage> pictures);
    void CompleteAddedImages(int firstAdded);
    void FinishAdding();

    int ThumbBox() const;
    QSize PreviewBox() const;
    // Puts the selected image's name into the rename box (empty without a selection).
    void ShowSelectedName();
    // The selected image's identity, 0 for none.
    TImageId SelectedId() const;

    TMainForm& form_;
    TImageId shownId_ = 0;  // the image whose name the rename box was last given
};

}  // namespace kn
