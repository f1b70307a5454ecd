#pragma once

#include <QEvent>
#include <QRect>
#include <set>

#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"

namespace kn {

class TMainForm;

// The width of the title panel of a window with one hover menu, which stands under it as wide.
inline constexpr int kOneMenuTitleWidth = 175;

// The borderless window's own frame and its hover menus: the title bar that moves it and holds
// its buttons, the panel below it whose corner resizes it, the Notebook and Images menus that
// open under the pointer (or the one image menu that the title opens, when the window offers
// nothing of the Notebook menu), and the info panel's collapse button. The menus' command buttons
// are made, laid out and connected from the window's command table.
class TFrameController {
public:
    explicit TFrameController(TMainForm& form) : form_(form) {}

    void BuildTitleBar();
    void BuildResizePanel();
    void BuildCollapsePanel(QWidget* parent);
    void BuildHoverMenus();
    // Watches the pointer over the window and its children from now on, and the mouse on the
    // title bar and the resize panel.
    void WatchWindow();
    // The window's event filter: pointer tracking and the frame's mouse. True when the event
    // was used up.
    bool Filter(QObject* watched, QEvent* event);

    void ToolsPanelMouseDown(int x, int y);
    void ToolsPanelMouseMove(int x, int y);
    void ToolsPanelMouseUp();
    void RestoreClick();
    void ResizePanelMouseDown(int x, int y);
    void ResizePanelMouseMove(int x, int y);
    void ResizePanelMouseUp();
    void ResizePanelMouseExit();
    // The title's hover: the menu headers, or the one image menu.
    void OpenMenuBar();
    void OpenNotebookMenu();
    void OpenImagesMenu();
    void CloseHoverMenus();
    void CollapseClick();

    // Title bar.
    TPanel* ToolsPanel;
    TPanel* MenuPanel;
    TSpeedButton *bt_Help, *bt_About, *bt_Minimize, *bt_Restore, *bt_Exit;
    // Everything below it, and the hover menus.
    TPanel* ResizePanel;
    TPanel* ButtonsPanel;
    TPanel *pn_Notebook, *pn_Images;
    // The hover menus; their buttons are the command table's (TCommands::Button).
    TPanel* AlbumPanel;
    TPanel* ImagesPanel;
    TPanel* CollapsePanel;
    TSpeedButton* bt_Collapse;

    int MoveActive = 0, MoveX = 0, MoveY = 0;
    int ResizeActive = 0, ResizeX = 0, ResizeY = 0;

private:
    // Whether the window has one hover menu, the Images menu under the title: it offers nothing
    // of the Notebook menu.
    bool OneMenu() const;
    bool FrameMouseEvent(QWidget* panel, QEvent* event);
    void WatchPointer(QWidget* root);
    void PointerEntered(QWidget* widget);
    void PointerLeft(QWidget* widget);

    TMainForm& form_;
    QRect normalBounds_;
    std::set<QWidget*> enterWatched_;
};

}  // namespace kn
