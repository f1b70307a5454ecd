#pragma once

#include <QImage>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "mainwindow/ImageFileLoad.h"
#include "mainwindow/Selection.h"
#include "mainwindow/WindowDialogs.h"
#include "notebook/NotebookModel.h"
#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"

namespace kn {

class TCommands;
class TEncodedImageCache;
class TImageStore;
class TImageView;
class TStatusBar;
class TThumbView;

// What the image list asks of the rest of the window.
struct TImageListWindow {
    // Closes the hover menus, as every menu command does first.
    std::function<void()> closeHoverMenus;
    // The selection refresh that shows image `index` as the selected one, as a click does.
    std::function<void(int index)> showSelected;
    // The strip's scroll bookkeeping after images were added to it.
    std::function<void()> stripBookkeeping;
    // The strip brings its selected image into view again after images went from it.
    std::function<void()> stripResized;
    // Asked before Clear All and before a dropped notebook takes the place of the open one:
    // whether the command may go on (see TNotebookFilesController::SaveChangesFirst).
    std::function<bool()> saveChangesFirst;
    // The window's Open Notebook of a path, for a notebook file dropped on the window.
    std::function<void(const std::string& path)> openNotebook;
    // Clear All: the window's notebook has no file any more.
    std::function<void()> forgetNotebookFile;
};

// The commands on the list of images: Add Image(s) through the image file dialog, files
// dropped on the window, Paste of the clipboard's image, Remove Image, Clear All, Copy, and
// Rename Image with its panel below the strip.
class TImageListController : private ISelectionObserver {
public:
    // The images are added to `images`, their files copied into `cache`; `strip` is the visible
    // strip that shows them, and `preview` the preview whose room the images selected after an
    // addition are decoded for. The rename panel follows `selection`.
    TImageListController(TImageStore& images, TEncodedImageCache& cache, TThumbView& strip,
                         const TImageView& preview, TSelection& selection, TStatusBar& status,
                         const TWindowDialogs& dialogs, TCommands& commands,
                         TImageListWindow window);
    ~TImageListController() override;
    TImageListController(const TImageListController&) = delete;
    TImageListController& operator=(const TImageListController&) = delete;

    // Makes the rename panel under `parent`, hidden, for the window to place; Enter in its box
    // accepts the name.
    TPanel* BuildRenamePanel(QWidget* parent);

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
    // The selection changed: an open rename panel shows the newly selected image's name. Told
    // again for the same image, it leaves the box as it is. The panel is told of every showing
    // of the selection by the selection itself.
    void SelectionChanged();

private:
    void SelectionShown(int index) override;

    // The pictures of one file into the notebook with their names and notes, the EXIF
    // completion of the images a command added, and the selection, scroll and count steps that
    // end every adding command.
    void AppendPictures(const std::string& path, TPreparedFile file,
                        std::vector<std::string>& notes);
    void CompleteAddedImages(int firstAdded);
    void FinishAdding();

    int ThumbBox() const;
    QSize PreviewBox() const;
    // Puts the selected image's name into the rename box (empty without a selection).
    void ShowSelectedName();
    // The selected image's identity, 0 for none.
    TImageId SelectedId() const;

    TImageStore& images_;
    TNotebookModel& notebook_;
    TEncodedImageCache& cache_;
    TThumbView& strip_;
    const TImageView& preview_;
    TSelection& selection_;
    TStatusBar& status_;
    const TWindowDialogs& dialogs_;
    TCommands& commands_;
    const TImageListWindow window_;

    TPanel* pn_Rename = nullptr;
    TSpeedButton *bt_CloseRename = nullptr, *bt_AcceptRename = nullptr;
    QLineEdit* ed_RenameImage = nullptr;
    TImageId shownId_ = 0;  // the image whose name the rename box was last given
};

}  // namespace kn
