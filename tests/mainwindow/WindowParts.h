#pragma once

// The main window as its tests see it, grouped the way a user sees it: the title bar and hover
// menus, the strip, the preview, the info panel, the notes, the rename panel, the status bar and
// the pop-up menu. Each control is found by its object name under the window, so the tests keep
// working wherever the window's code keeps it.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "mainwindow/Commands.h"
#include "mainwindow/MainForm.h"
#include "platform/base/ErrorGuard.h"
#include "tests/support/FindPart.h"
#include "widgets/ImageView.h"
#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"
#include "widgets/StringGrid.h"
#include "widgets/ThumbView.h"

namespace kn::test {

// The title bar with its buttons, the hover menus under it and the info panel's collapse button.
struct FrameParts {
    const QObject& window;
    TPanel* ToolsPanel() const { return FindPart<TPanel>(window, "ToolsPanel"); }
    TPanel* MenuPanel() const { return FindPart<TPanel>(window, "MenuPanel"); }
    TSpeedButton* bt_Help() const { return FindPart<TSpeedButton>(window, "bt_Help"); }
    TSpeedButton* bt_About() const { return FindPart<TSpeedButton>(window, "bt_About"); }
    TSpeedButton* bt_Minimize() const { return FindPart<TSpeedButton>(window, "bt_Minimize"); }
    TSpeedButton* bt_Restore() const { return FindPart<TSpeedButton>(window, "bt_Restore"); }
    TSpeedButton* bt_Exit() const { return FindPart<TSpeedButton>(window, "bt_Exit"); }
    TPanel* ResizePanel() const { return FindPart<TPanel>(window, "ResizePanel"); }
    // The menu headers and the two menus.
    TPanel* ButtonsPanel() const { return FindPart<TPanel>(window, "ButtonsPanel"); }
    TPanel* pn_Notebook() const { return FindPart<TPanel>(window, "pn_Notebook"); }
    TPanel* pn_Images() const { return FindPart<TPanel>(window, "pn_Images"); }
    TPanel* AlbumPanel() const { return FindPart<TPanel>(window, "AlbumPanel"); }
    TSpeedButton* bt_AddImages() const { return FindPart<TSpeedButton>(window, "bt_AddImages"); }
    TSpeedButton* bt_Open() const { return FindPart<TSpeedButton>(window, "bt_Open"); }
    TSpeedButton* bt_Save() const { return FindPart<TSpeedButton>(window, "bt_Save"); }
    TSpeedButton* bt_CreateExe() const { return FindPart<TSpeedButton>(window, "bt_CreateExe"); }
    TSpeedButton* bt_Associate() const { return FindPart<TSpeedButton>(window, "bt_Associate"); }
    TPanel* ImagesPanel() const { return FindPart<TPanel>(window, "ImagesPanel"); }
    TSpeedButton* bt_ViewImage() const { return FindPart<TSpeedButton>(window, "bt_ViewImage"); }
    TSpeedButton* bt_Copy() const { return FindPart<TSpeedButton>(window, "bt_Copy"); }
    TSpeedButton* bt_Paste() const { return FindPart<TSpeedButton>(window, "bt_Paste"); }
    TSpeedButton* bt_Rename() const { return FindPart<TSpeedButton>(window, "bt_Rename"); }
    TSpeedButton* bt_SaveImageAs() const {
        return FindPart<TSpeedButton>(window, "bt_SaveImageAs");
    }
    TSpeedButton* bt_ExtractAllImages() const {
        return FindPart<TSpeedButton>(window, "bt_ExtractAllImages");
    }
    TSpeedButton* bt_PrintImage() const { return FindPart<TSpeedButton>(window, "bt_PrintImage"); }
    TSpeedButton* bt_Remove() const { return FindPart<TSpeedButton>(window, "bt_Remove"); }
    TSpeedButton* bt_RemoveAll() const { return FindPart<TSpeedButton>(window, "bt_RemoveAll"); }
    TPanel* CollapsePanel() const { return FindPart<TPanel>(window, "CollapsePanel"); }
    TSpeedButton* bt_Collapse() const { return FindPart<TSpeedButton>(window, "bt_Collapse"); }
};

// The thumbnail strip, the hidden full-image view that follows it, and the scroll column with
// its two buttons and their repeat timers.
struct StripParts {
    const QObject& window;
    TPanel* pn_Thumbnails() const { return FindPart<TPanel>(window, "pn_Thumbnails"); }
    TThumbView* ThumbView1() const { return FindPart<TThumbView>(window, "ThumbView1"); }
    TThumbView* ThumbView2() const { return FindPart<TThumbView>(window, "ThumbView2"); }
    TPanel* PanelFill8() const { return FindPart<TPanel>(window, "PanelFill8"); }
    TSpeedButton* bt_Down() const { return FindPart<TSpeedButton>(window, "bt_Down"); }
    TSpeedButton* bt_App() const { return FindPart<TSpeedButton>(window, "bt_App"); }
    QTimer* TimerDown() const { return FindPart<QTimer>(window, "TimerDown"); }
    QTimer* TimerApp() const { return FindPart<QTimer>(window, "TimerApp"); }
};

// The preview and its zoom bar.
struct PreviewParts {
    const QObject& window;
    TPanel* pn_ImageView() const { return FindPart<TPanel>(window, "pn_ImageView"); }
    TImageView* ImageView1() const { return FindPart<TImageView>(window, "ImageView1"); }
    TPanel* pn_SelectZoom() const { return FindPart<TPanel>(window, "pn_SelectZoom"); }
    TPanel* pn_ButtonsZoom() const { return FindPart<TPanel>(window, "pn_ButtonsZoom"); }
    QLabel* ZoomLabel() const { return FindPart<QLabel>(window, "ZoomLabel"); }
    TSpeedButton* bt_FitImage() const { return FindPart<TSpeedButton>(window, "bt_FitImage"); }
    TSpeedButton* bt_ZoomIn() const { return FindPart<TSpeedButton>(window, "bt_ZoomIn"); }
    TSpeedButton* bt_OriginalSize() const {
        return FindPart<TSpeedButton>(window, "bt_OriginalSize");
    }
    TSpeedButton* bt_ZoomOut() const { return FindPart<TSpeedButton>(window, "bt_ZoomOut"); }
    TSpeedButton* bt_RotateLeft() const { return FindPart<TSpeedButton>(window, "bt_RotateLeft"); }
    TSpeedButton* bt_RotateRight() const {
        return FindPart<TSpeedButton>(window, "bt_RotateRight");
    }
};

// The info panel: its pages, the EXIF, IPTC and GPS grids, the EXIF thumbnail and the buttons
// under the grids.
struct InfoParts {
    const QObject& window;
    TPanel* PanelFill9() const { return FindPart<TPanel>(window, "PanelFill9"); }
    QTabWidget* PageControl1() const { return FindPart<QTabWidget>(window, "PageControl1"); }
    TStringGrid* StringGrid1() const { return FindPart<TStringGrid>(window, "StringGrid1"); }
    TStringGrid* StringGrid2() const { return FindPart<TStringGrid>(window, "StringGrid2"); }
    TStringGrid* StringGrid3() const { return FindPart<TStringGrid>(window, "StringGrid3"); }
    TImageView* ThumbImage() const { return FindPart<TImageView>(window, "ThumbImage"); }
    TSpeedButton* bt_ClearExif() const { return FindPart<TSpeedButton>(window, "bt_ClearExif"); }
    TSpeedButton* bt_AssignExif() const { return FindPart<TSpeedButton>(window, "bt_AssignExif"); }
    QCheckBox* cb_AddThumbnail() const { return FindPart<QCheckBox>(window, "cb_AddThumbnail"); }
    TSpeedButton* bt_ClearIPTC() const { return FindPart<TSpeedButton>(window, "bt_ClearIPTC"); }
    TSpeedButton* SpeedButton14() const { return FindPart<TSpeedButton>(window, "SpeedButton14"); }
};

// The note of the selected image on the info panel's last page, and the notebook's annotation.
struct NotesParts {
    const QObject& window;
    QPlainTextEdit* Memo1() const { return FindPart<QPlainTextEdit>(window, "Memo1"); }
    TSpeedButton* bt_ClearNotes() const { return FindPart<TSpeedButton>(window, "bt_ClearNotes"); }
    TSpeedButton* SpeedButton15() const { return FindPart<TSpeedButton>(window, "SpeedButton15"); }
    QLineEdit* ed_Annotation() const { return FindPart<QLineEdit>(window, "ed_Annotation"); }
    QLabel* AnnotationCaption() const { return FindPart<QLabel>(window, "AnnotationCaption"); }
};

// The rename panel under the preview.
struct RenameParts {
    const QObject& window;
    TPanel* pn_Rename() const { return FindPart<TPanel>(window, "pn_Rename"); }
    TSpeedButton* bt_CloseRename() const {
        return FindPart<TSpeedButton>(window, "bt_CloseRename");
    }
    TSpeedButton* bt_AcceptRename() const {
        return FindPart<TSpeedButton>(window, "bt_AcceptRename");
    }
    QLineEdit* ed_RenameImage() const { return FindPart<QLineEdit>(window, "ed_RenameImage"); }
};

// The status bar's panels.
struct StatusParts {
    const QObject& window;
    TPanel* pn_NameNotebook() const { return FindPart<TPanel>(window, "pn_NameNotebook"); }
    TPanel* pn_NumImage() const { return FindPart<TPanel>(window, "pn_NumImage"); }
    TPanel* pn_FileName() const { return FindPart<TPanel>(window, "pn_FileName"); }
    TPanel* pn_ImageSize() const { return FindPart<TPanel>(window, "pn_ImageSize"); }
};

// The pop-up menu of the strip and the preview, and the entry of each command it holds, found
// by the name the command table gives it.
struct PopupParts {
    const QObject& window;
    QMenu* PopupMenu1() const { return FindPart<QMenu>(window, "PopupMenu1"); }
    QAction* Entry(Command command) const {
        const char* name = RowOf(command).entry;
        if (!name) {
            ADD_FAILURE() << "command " << static_cast<int>(command) << " has no pop-up entry";
            throw std::logic_error("a command without a pop-up entry");
        }
        return FindPart<QAction>(window, name);
    }
};

// What the window's controllers keep that is not a control, and the one piece of their work the
// tests call directly. Reached here, in one place, until it has a public home of its own.
struct HeldParts {
    TMainForm& window;
    // Whether the title bar's move or the frame's resize is in progress.
    bool Moving() const { return window.Frame->Moving(); }
    bool Resizing() const { return window.Frame->Resizing(); }
    // The strip's view position and its largest one, as the strip keeps them, and setting the
    // position its scroll timers step from.
    int StripViewY() const { return window.Strip->Scroll().StripViewY; }
    int StripMaxViewY() const { return window.Strip->Scroll().StripMaxViewY; }
    void SetStripViewY(int viewY) const { window.Strip->RecordViewY(viewY); }
    const StripScroll& Scroll() const { return window.Strip->Scroll(); }
    // 1 while Create EXE's dialog asks for the executable's name.
    int ExeMode() const { return window.Exe->ExeMode(); }
    void SetExeMode(int mode) const { window.Exe->SetExeMode(mode); }
    // The folder Save All Images last wrote into.
    const std::string& SaveAllImagesFolder() const {
        return window.ImageSaving->SaveAllImagesFolder();
    }
    void SetSaveAllImagesFolder(const std::string& folder) const {
        window.ImageSaving->SetSaveAllImagesFolder(folder);
    }
    // Clear All's work, without its question.
    void ClearAll() const { window.ImageList->ClearAll(); }
};

// The main window of either program, as one object per group of controls.
struct WindowParts {
    explicit WindowParts(TMainForm& form)
        : Frame{form},
          Strip{form},
          Preview{form},
          Info{form},
          Notes{form},
          Rename{form},
          Status{form},
          Popup{form},
          Held{form},
          window(form) {}

    FrameParts Frame;
    StripParts Strip;
    PreviewParts Preview;
    InfoParts Info;
    NotesParts Notes;
    RenameParts Rename;
    StatusParts Status;
    PopupParts Popup;
    HeldParts Held;

    // Runs `command` as its button and its pop-up entry do: through the command table, inside
    // the error guard, which hands an error to the program's reporter. A command that ends with
    // an error fails the test, naming the error.
    void Run(Command command) const {
        struct Forwarding : IErrorReporter {
            IErrorReporter& next = ErrorReporter();
            std::string last;
            void ReportError(const std::string& message) override {
                last = message;
                next.ReportError(message);
            }
        } forwarding;
        ScopedErrorReporter scope(forwarding);
        EXPECT_TRUE(window.Commands->Run(command))
            << "the command of " << RowOf(command).button << " ended with: " << forwarding.last;
    }
    // Runs `command` as Run does, leaving an error for the test to check: returns whether the
    // command ended without one.
    bool TryRun(Command command) const { return window.Commands->Run(command); }

    QTimer* StartTimer() const { return FindPart<QTimer>(window, "StartTimer"); }
    // The column left of the info panel: the strip, the preview and the rename panel.
    QWidget* WorkArea() const { return FindPart<QWidget>(window, "WorkArea"); }

    // Every control above, each found once: a name that went missing or is given twice fails
    // here before any test that needs it.
    std::vector<QObject*> EveryPart() const {
        std::vector<QObject*> every;
        const auto add = [&](std::initializer_list<QObject*> parts) {
            every.insert(every.end(), parts);
        };
        const FrameParts& f = Frame;
        add({f.ToolsPanel(),    f.MenuPanel(),   f.bt_Help(),        f.bt_About(),
             f.bt_Minimize(),   f.bt_Restore(),  f.bt_Exit(),        f.ResizePanel(),
             f.ButtonsPanel(),  f.pn_Notebook(), f.pn_Images(),      f.AlbumPanel(),
             f.bt_AddImages(),  f.bt_Open(),     f.bt_Save(),        f.bt_CreateExe(),
             f.bt_Associate(),  f.ImagesPanel(), f.bt_ViewImage(),   f.bt_Copy(),
             f.bt_Paste(),      f.bt_Rename(),   f.bt_SaveImageAs(), f.bt_ExtractAllImages(),
             f.bt_PrintImage(), f.bt_Remove(),   f.bt_RemoveAll(),   f.CollapsePanel(),
             f.bt_Collapse()});
        const StripParts& s = Strip;
        add({s.pn_Thumbnails(), s.ThumbView1(), s.ThumbView2(), s.PanelFill8(), s.bt_Down(),
             s.bt_App(), s.TimerDown(), s.TimerApp()});
        const PreviewParts& p = Preview;
        add({p.pn_ImageView(), p.ImageView1(), p.pn_SelectZoom(), p.pn_ButtonsZoom(), p.ZoomLabel(),
             p.bt_FitImage(), p.bt_ZoomIn(), p.bt_OriginalSize(), p.bt_ZoomOut(), p.bt_RotateLeft(),
             p.bt_RotateRight()});
        const InfoParts& i = Info;
        add({i.PanelFill9(), i.PageControl1(), i.StringGrid1(), i.StringGrid2(), i.StringGrid3(),
             i.ThumbImage(), i.bt_ClearExif(), i.bt_AssignExif(), i.cb_AddThumbnail(),
             i.bt_ClearIPTC(), i.SpeedButton14()});
        add({Notes.Memo1(), Notes.bt_ClearNotes(), Notes.SpeedButton15(), Notes.ed_Annotation(),
             Notes.AnnotationCaption()});
        add({Rename.pn_Rename(), Rename.bt_CloseRename(), Rename.bt_AcceptRename(),
             Rename.ed_RenameImage()});
        add({Status.pn_NameNotebook(), Status.pn_NumImage(), Status.pn_FileName(),
             Status.pn_ImageSize()});
        add({Popup.PopupMenu1(), StartTimer(), WorkArea()});
        for (const CommandRow& row : CommandTable())
            if (row.entry)
                every.push_back(Popup.Entry(row.command));
        return every;
    }

    TMainForm& window;
};

}  // namespace kn::test
