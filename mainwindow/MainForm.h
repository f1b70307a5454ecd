#pragma once

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRect>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mainwindow/EncodedImageCache.h"
#include "mainwindow/ImageStore.h"
#include "mainwindow/logic/StripDrag.h"
#include "mainwindow/logic/StripScroll.h"
#include "notebook/NotebookSave.h"
#include "widgets/ImageView.h"
#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"
#include "widgets/StringGrid.h"
#include "widgets/ThumbView.h"

namespace kn {

class TInfoForm;
class TSaveDialogForm;

// The two programs that show the main window: the editor with all of its commands, and the viewer
// of a published notebook, which shows the same window with the commands that change the
// notebook switched off.
enum class TMainFormKind { Editor, Viewer };

// The editor's main window: a borderless window whose own panels are its title bar, sizing grip
// and menus, holding the image store (the strip, its hidden full-image twin and the preview),
// the metadata grids, the notes and the status bar. Controls and shared state are public and
// named as the rest of the editor refers to them.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    // `arguments` is the command line after the program name (the viewer reads none).
    explicit TMainForm(std::vector<std::string> arguments, QWidget* parent = nullptr,
                       TMainFormKind kind = TMainFormKind::Editor);
    ~TMainForm() override;

    const TMainFormKind Kind;
    bool IsViewer() const { return Kind == TMainFormKind::Viewer; }

    // The loading that the editor's Open Notebook and the viewer share: the notebook file is read
    // whole (staged in a private folder whose name starts with StagingFolder, displayName shown
    // in the progress window) and then takes the place of what the window showed: images,
    // captions, notes, annotation; the last image is selected. A failure changes nothing.
    void LoadNotebookFile(const std::string& path, const std::string& displayName);

    // Writes the notebook executable `path`: the notebook is packed into "CompNotebook.kvt" in a
    // private staging folder and joined with "Stubrun.exe" and "Kelvo_Notebook_Viewer.exe" of
    // programFolder. A missing piece shows its "Not find ..." message and writes nothing. ExeMode
    // is 0 and the progress window hidden however it ends.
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
    // The file of the notebook now open: the one last opened or saved, until Clear All.
    std::string CurrentNotebookFile;
    // What a save writes: the images in strip order (written through the JPEG writer), their
    // names and notes, and the annotation.
    NotebookContent CurrentNotebookContent();

    // Numbers the strip's top captions again from 1 ("Frame 1", "Frame 2", ...), as every change
    // of the order or count of the images must.
    void NumberFrames();

    // The notebook's images: the strip, the hidden full-image view and NotesList in step.
    std::unique_ptr<TImageStore> Images;
    // Private copies of the encoded images added from files.
    TEncodedImageCache ImageCache;

    // The windows the commands show, set by the program once it has made them.
    TInfoForm* InfoForm = nullptr;
    TSaveDialogForm* SaveDialogForm = nullptr;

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

    // Shared state of the editor's commands.
    std::string StagingFolder;  // name prefix of the private staging folders
    std::vector<std::string> NotesList;
    int ExeMode = 0;
    std::string SaveAllImagesFolder;
    // Shows the folder picker at `path`; when the user confirms a folder with Ok, writes it into
    // `path` and returns true, else leaves `path` as it was.
    bool ChooseDirectory(std::string& path);
    // The strip's scroll bookkeeping; StripMaxViewY and StripViewY are its recorded positions.
    StripScroll Scroll;
    int& StripMaxViewY = Scroll.StripMaxViewY;
    int& StripViewY = Scroll.StripViewY;
    int StripSelectedIndex = 0;
    int MoveActive = 0, MoveX = 0, MoveY = 0;
    int ResizeActive = 0, ResizeX = 0, ResizeY = 0;

    // Title bar.
    TPanel* ToolsPanel;
    TPanel* MenuPanel;
    TSpeedButton *bt_Help, *bt_About, *bt_Minimize, *bt_Restore, *bt_Exit;
    // Everything below it, and the hover menus.
    TPanel* ResizePanel;
    TPanel* ButtonsPanel;
    TPanel *pn_Notebook, *pn_Images;
    TPanel* AlbumPanel;
    TSpeedButton *bt_AddImages, *bt_Open, *bt_Save, *bt_CreateExe, *bt_Associate;
    TPanel* ImagesPanel;
    TSpeedButton *bt_ViewImage, *bt_Copy, *bt_Paste, *bt_Rename, *bt_SaveImageAs,
        *bt_ExtractAllImages, *bt_PrintImage, *bt_Remove, *bt_RemoveAll;
    // Left area.
    QWidget* WorkArea;
    TPanel* pn_Thumbnails;
    TThumbView* ThumbView1;
    TThumbView* ThumbView2;
    TPanel* PanelFill8;
    TSpeedButton *bt_Down, *bt_App;
    TPanel* pn_ImageView;
    TImageView* ImageView1;
    TPanel* pn_SelectZoom;
    TPanel* pn_ButtonsZoom;
    QLabel* ZoomLabel;
    TSpeedButton *bt_FitImage, *bt_ZoomIn, *bt_OriginalSize, *bt_ZoomOut, *bt_RotateLeft,
        *bt_RotateRight;
    TPanel* pn_Rename;
    TSpeedButton *bt_CloseRename, *bt_AcceptRename;
    QLineEdit* ed_RenameImage;
    TPanel* CollapsePanel;
    TSpeedButton* bt_Collapse;
    // Info panel.
    TPanel* PanelFill9;
    QLineEdit* ed_Annotation;
    QTabWidget* PageControl1;
    TStringGrid *StringGrid1, *StringGrid2, *StringGrid3;
    TImageView* ThumbImage;
    TSpeedButton *bt_ClearExif, *bt_AssignExif, *bt_ClearIPTC, *SpeedButton14, *bt_ClearNotes,
        *SpeedButton15;
    QCheckBox* cb_AddThumbnail;
    QPlainTextEdit* Memo1;
    // Status bar.
    TPanel *pn_NameNotebook, *pn_NumImage, *pn_FileName, *pn_ImageSize;
    // Not visible.
    QMenu* PopupMenu1;
    QAction *ViewSelected1, *AddImages1, *OpenNotebook1, *SaveNotebook1, *CreateExe1, *CopyImage1,
        *PasteImage1, *RenameImage1, *SaveImageAs1, *SaveAllImages1, *PrintImage1, *RemoveImage1,
        *ClearAll1;
    QTimer *StartTimer, *TimerDown, *TimerApp;
    std::vector<QPixmap> ImageList1, ImageList2, ImageList3;

public slots:
    // Start-up and closing.
    void FormCreate();
    void FormShow();
    void StartTimerTimer();
    void FormClose();

    // Commands.
    void bt_AddImagesClick();
    void bt_OpenClick();
    void bt_SaveClick();
    void bt_CreateExeClick();
    void bt_AssociateClick();
    void bt_ViewImageClick();
    void bt_CopyClick();
    void bt_PasteClick();
    void bt_RenameClick();
    void bt_AcceptRenameClick();
    void bt_CloseRenameClick();
    void bt_SaveImageAsClick();
    void bt_ExtractAllImagesClick();
    void bt_PrintImageClick();
    void bt_RemoveClick();
    void bt_RemoveAllClick();
    void bt_HelpClick();
    void bt_AboutClick();
    void bt_FitImageClick();
    void bt_ZoomInClick();
    void bt_ZoomOutClick();
    void bt_OriginalSizeClick();
    void bt_RotateLeftClick();
    void bt_RotateRightClick();
    void bt_ClearExifClick();
    void bt_AssignExifClick();
    void bt_ClearIPTCClick();
    void SpeedButton14Click();
    void bt_ClearNotesClick();
    void SpeedButton15Click();

    // Window frame and hover menus.
    void bt_MinimizeClick();
    void bt_RestoreClick();
    void bt_ExitClick();
    void ToolsPanelMouseDown(Qt::MouseButton button, int x, int y);
    void ToolsPanelMouseMove(int x, int y);
    void ToolsPanelMouseUp(Qt::MouseButton button, int x, int y);
    void ToolsPanelDblClick();
    void ResizePanelMouseDown(Qt::MouseButton button, int x, int y);
    void ResizePanelMouseMove(int x, int y);
    void ResizePanelMouseUp(Qt::MouseButton button, int x, int y);
    void ResizePanelMouseExit();
    void MenuPanelMouseEnter();
    void pn_NotebookMouseEnter();
    void pn_ImagesMouseEnter();
    void ToolsPanelMouseEnter();
    void ThumbView1MouseEnter();
    void ImageView1MouseEnter();
    void PanelFill8MouseEnter();
    void bt_CollapseClick();

    // Selection and grids.
    void ThumbView1ImageSelect(int idx);
    void ExifParamsToGrid();
    void GpsParamsToGrid();
    void StringGrid1SelectCell(int column, int row);
    void StringGrid2SelectCell(int column, int row);
    void StringGrid3SelectCell(int column, int row);
    void StringGrid1DrawCell(QPainter& painter, int column, int row, const QRect& rect,
                             bool focusedCurrent);
    void StringGrid2DrawCell(QPainter& painter, int column, int row, const QRect& rect,
                             bool focusedCurrent);
    void StringGrid3DrawCell(QPainter& painter, int column, int row, const QRect& rect,
                             bool focusedCurrent);

    // Thumbnail strip.
    void ThumbView1MouseMove(int x, int y, Qt::MouseButtons buttons);
    void ThumbView1MouseUp(Qt::MouseButton button, int x, int y);
    void ThumbView1DragDrop(const StripDrag::Move& move);
    void ThumbView1EndDrag();
    void bt_DownMouseDown();
    void bt_DownMouseUp();
    void bt_AppMouseDown();
    void bt_AppMouseUp();
    void TimerDownTimer();
    void TimerAppTimer();
    void ThumbView1MouseWheel(int delta);
    void ThumbView1ViewChange(int code);
    void pn_ThumbnailsResize();
    // After images were added, pasted or opened: the largest view position is recorded (in
    // StripMaxViewY and StripViewY) and the scroll buttons follow.
    void StripBookkeeping();

    // Image view.
    void pn_ImageViewResize();
    void ImageView1ZoomIn(double zoom);
    void ImageView1ZoomOut(double zoom);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Switches off what the viewer's window does not offer.
    void ApplyViewerFeatures();
    // The viewer's loading of the notebook the stub staged, then the removal of that folder.
    void OpenStagedNotebook(const std::string& path);
    void BuildTitleBar();
    void BuildHoverMenus();
    void BuildLeftArea();
    void BuildInfoPanel();
    void BuildStatusBar();
    void BuildPopupMenu();
    void BuildTimers();
    void ConnectCommands();
    void WatchPointer(QWidget* root);
    void PointerEntered(QWidget* widget);
    void PointerLeft(QWidget* widget);
    bool FrameMouseEvent(QWidget* panel, QEvent* event);
    // Runs a handler inside the error guard.
    void Run(void (TMainForm::*handler)());
    void ConnectStrip();
    void WriteZoomLabel();
    void WriteZoomLabel(double zoom);
    // Empties the grids below their headers and writes the IPTC row names again.
    void EmptyGrids();
    // What shows the selected image, emptied: preview, grids, EXIF thumbnail, notes box, name
    // and size panels.
    void ShowNoImage();
    void FillMemoFromNote(int index);
    // The lines the notes box shows, a wrapped paragraph giving one line per shown line.
    std::vector<std::string> MemoVisualLines() const;
    // Shows the scroll buttons and runs their timers as the scroll bookkeeping says.
    void ApplyScroll();
    void ApplyDragStep(const StripDrag::Step& step);
    // Adding images: the dialog half of Add Image(s), Paste from the clipboard, one file into
    // both views with its names and notes, the EXIF completion of the images a command added,
    // and the selection, scroll and count steps that end every adding command.
    void AddImagesFromDialog();
    void PasteFromClipboard();
    void AppendImageFile(const std::string& path);
    void CompleteAddedImages(int firstAdded);
    void FinishAdding();

    StripDrag stripDrag_;
    std::vector<std::string> arguments_;
    bool shown_ = false;
    QRect normalBounds_;
    std::set<QWidget*> enterWatched_;
};

}  // namespace kn
