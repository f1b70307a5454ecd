#pragma once

#include <QImage>
#include <QLineEdit>
#include <string>
#include <vector>

#include "mainwindow/ImageFileLoad.h"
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
    void RemoveAll();
    void Copy();
    void OpenRenamePanel();
    void CloseRenamePanel();
    void AcceptRename();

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

    TMainForm& form_;
};

}  // namespace kn
