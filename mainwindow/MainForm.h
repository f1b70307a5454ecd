#pragma once

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/Commands.h"
#include "mainwindow/ExeController.h"
#include "mainwindow/FrameController.h"
#include "mainwindow/HelpController.h"
#include "mainwindow/ImageListController.h"
#include "mainwindow/ImageSavingController.h"
#include "mainwindow/ImageStore.h"
#include "mainwindow/MainFormSetup.h"
#include "mainwindow/MetadataEditingController.h"
#include "mainwindow/NotebookFilesController.h"
#include "mainwindow/NotesController.h"
#include "mainwindow/PreviewController.h"
#include "mainwindow/PrintingController.h"
#include "mainwindow/Selection.h"
#include "mainwindow/SelectionController.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/StripController.h"
#include "mainwindow/WindowDialogs.h"
#include "notebook/EncodedImageCache.h"
#include "notebook/NotebookModel.h"
#include "notebook/NotebookSave.h"

namespace kn {

// The main window of both programs: a borderless window whose own panels are its title bar,
// sizing grip and menus, showing the notebook in the strip, the preview and the info panel. It
// holds the notebook and small controllers, each with its own controls: the frame and hover
// menus, the strip, the preview, the selection and its grids, the notes, the image list, the
// notebook files, the executable, and the metadata editing, image saving, printing and help
// commands. Its slots are the window's handlers under their design names; each hands its work to
// the controller it belongs to. The command table makes the commands' buttons and menus and
// connects them to the controllers' work. What sets the viewer's window apart comes with its
// setup.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(TMainFormSetup setup = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    const TMainFormSetup& Setup() const { return setup_; }

    // The notebook: its images in order with their records, names and notes, and the
    // annotation. Images shows it in the strip and the hidden full-image view.
    TNotebookModel Notebook;
    // Private copies of the encoded images added from files or opened from notebooks.
    TEncodedImageCache ImageCache;

    // The image the window last showed as selected, which the notes box and the zoom label
    // follow and the strip's next drag starts from.
    TSelection SelectedImage;

    // The windows the commands show, set by the program once it has made them.
    TWindowDialogs Dialogs;

    // The glyphs of the menus' entries.
    std::vector<QPixmap> ImageList3;

    // The commands' buttons and pop-up entries, made and connected from the command table.
    std::unique_ptr<TCommands> Commands;
    // The controllers, each with its controls.
    std::unique_ptr<TFrameController> Frame;
    std::unique_ptr<TStripController> Strip;
    std::unique_ptr<TPreviewController> Preview;
    std::unique_ptr<TNotesController> Notes;
    std::unique_ptr<TMetadataEditingController> MetadataEditing;
    std::unique_ptr<TSelectionController> Selection;
    std::unique_ptr<TImageListController> ImageList;
    std::unique_ptr<TNotebookFilesController> NotebookFiles;
    std::unique_ptr<TExeController> Exe;
    std::unique_ptr<TImageSavingController> ImageSaving;
    std::unique_ptr<TPrintingController> Printing;
    std::unique_ptr<THelpController> HelpCommands;
    std::unique_ptr<TStatusBar> Status;
    std::unique_ptr<TImageStore> Images;

    // The loading that the editor's Open Notebook and the viewer share: the notebook file is read
    // whole (staged in a private folder whose name starts with the staging prefix, displayName
    // shown in the progress window) and then takes the place of what the window showed: images,
    // captions, notes, annotation; the last image is selected. A failure changes nothing.
    void LoadNotebookFile(const std::string& path, const std::string& displayName);
    // See TExeController::BuildNotebookExe.
    void BuildNotebookExe(const std::string& path, const std::string& programFolder);
    // Opens the notebook file at `path`; its first step disarms the start timer. The notebook is
    // read whole first and takes the place of the open one only when that succeeded. Tests of
    // other commands replace it through OpenNotebookHandler.
    void OpenNotebook(const std::string& path);
    std::function<void(const std::string& path)> OpenNotebookHandler;
    // Saves the notebook into the notebook file at `path`, replacing an existing one only when
    // the whole file is written.
    void SaveNotebookTo(const std::string& path);
    // Whether Save Notebook may write to `path`: a path where nothing stands, the file of the
    // open notebook, or another file the user agreed to replace when asked.
    bool MaySaveNotebookOver(const std::string& path);
    // Numbers the strip's top captions again from 1 ("Frame 1", "Frame 2", ...), as every change
    // of the order or count of the images must.
    void NumberFrames();
    // Adds the pictures of the image files at `paths`, in order, as Add Image(s) does after its
    // dialog. A file that cannot be read is passed over: every other file is added, complete and
    // in step, and then one error naming each file that was not added, with its reason, is
    // raised.
    void AddImageFiles(const std::vector<std::string>& paths);
    // Files dropped on the window, in the order the desktop gives them: a notebook file is
    // opened instead, image files are added, any other file is skipped.
    void FormDropFiles(const std::vector<std::string>& paths);
    // Appends `image` as the image named "Clipboard", as Paste does with the clipboard's image.
    void PasteImage(const QImage& image);

    // The close that SIGTERM asks for: a modal box or dialog open at that moment is closed as by
    // Esc, then the window closes without asking to save anything.
    void Terminate();

    // Shows image `index`, the one selected in the strip, as a click on its thumbnail does: the
    // preview, the grids, the notes box and the status bar follow it. What was typed for the
    // image shown until then is stored first (StoreTypedEdits); when it cannot be, that image
    // stays selected and shown and the refusal is raised.
    void SelectImage(int index);
    // What was typed into the notes box and the EXIF and IPTC grids for the image they show, and
    // not stored yet, is stored through the pages' Save Changes, with their checks, as every way
    // of moving on from it does first. A value that cannot be stored raises kn::Error naming
    // its row. `showAfter`: the image is shown again once its EXIF is stored.
    void StoreTypedEdits(bool showAfter);

    // Closes the hover menus, as every menu command does first.
    void CloseHoverMenus();
    // Sets the enabled state of every command's controls from what the window offers now.
    void UpdateActions();

    // The popup menu of the strip and the preview; its entries are the command table's.
    QMenu* PopupMenu1;
    QTimer* StartTimer;
    // The column left of the info panel: the strip, the preview and the rename panel.
    QWidget* WorkArea;

public slots:
    // Start-up and closing.
    void FormCreate();
    void FormShow();
    void StartTimerTimer();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The image for which something typed waits to be stored, or -1.
    int TypedEditsImage() const;
    void BuildLeftArea();
    // The info panel, with the metadata commands' controls and the notes on its pages.
    void BuildInfoPanel();
    // The controllers of the notebook's files and the image commands, given what they use.
    void MakeCommandControllers();
    void BuildPopupMenu();
    void LayOut();
    void ConnectCommands();

    const TMainFormSetup setup_;
    bool shown_ = false;
    bool terminating_ = false;
};

}  // namespace kn
