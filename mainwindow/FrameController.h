#pragma once

#include <QEvent>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <initializer_list>
#include <memory>
#include <set>

#include "widgets/Panel.h"

namespace kn {

class TCommands;

// The width of the title panel of a window with one hover menu, which stands under it as wide.
inline constexpr int kOneMenuTitleWidth = 175;

// The borderless window's own frame and its hover menus: the title bar that moves it and holds
// its buttons, the panel below it whose corner resizes it, the Notebook and Images menus that
// open under the pointer (or the one image menu that the title opens, when the window offers
// nothing of the Notebook menu), and the info panel's collapse button. The menus' and the title
// bar's command buttons are made, laid out and connected from the window's `commands`; the
// frame moves, resizes, maximises and restores `window`, and watches the pointer over it.
class TFrameController {
public:
    TFrameController(QWidget& window, TCommands& commands);
    ~TFrameController();
    TFrameController(const TFrameController&) = delete;
    TFrameController& operator=(const TFrameController&) = delete;

    void BuildTitleBar();
    void BuildResizePanel();
    // The collapse button's column, in the panel below the title bar.
    void BuildCollapsePanel();
    void BuildHoverMenus();
    // From now on the frame follows the mouse on the title bar and the resize panel, and the
    // pointer over the window and its children: the title opens the menus, the bare title bar
    // and each of `closeMenus` (the other parts' widgets whose hover closes them) close them.
    // The collapse button hides and shows `infoPanel`.
    void Connect(std::initializer_list<QWidget*> closeMenus, QWidget& infoPanel);

    // The window's title, written in the title bar.
    void SetTitle(const QString& title);
    // The title bar; the panel below it, in which the rest of the window is built; the collapse
    // button's column in that panel.
    QWidget* TitleBar() const { return ToolsPanel; }
    QWidget* Body() const { return ResizePanel; }
    QWidget* CollapseColumn() const { return CollapsePanel; }

    void MinimizeClick();
    // Maximises the window to the screen's work area, or restores it from maximised or
    // minimised to its earlier bounds.
    void RestoreClick();
    // Closes the window as its own close would, asking about unsaved changes where it does.
    void ExitClick();
    // Hides or shows the info panel.
    void CollapseClick();
    void CloseHoverMenus();

    // Whether the title bar is moving the window, or the corner resizing it, now.
    bool Moving() const { return moveActive_ == 1; }
    bool Resizing() const { return resizeActive_ == 1; }

private:
    class TPointerFilter;

    // Whether the window has one hover menu, the Images menu under the title: it offers nothing
    // of the Notebook menu.
    bool OneMenu() const;
    // The window's event filter: pointer tracking and the frame's mouse. True when the event
    // was used up.
    bool Filter(QObject* watched, QEvent* event);
    bool FrameMouseEvent(QWidget* panel, QEvent* event);
    void WatchPointer(QWidget* root);
    void PointerEntered(QWidget* widget);
    void PointerLeft(QWidget* widget);

    void ToolsPanelMouseDown(int x, int y);
    void ToolsPanelMouseMove(int x, int y);
    void ToolsPanelMouseUp();
    void ResizePanelMouseDown(int x, int y);
    void ResizePanelMouseMove(int x, int y);
    void ResizePanelMouseUp();
    void ResizePanelMouseExit();
    // The title's hover: the menu headers, or the one image menu.
    void OpenMenuBar();
    void OpenNotebookMenu();
    void OpenImagesMenu();

    QWidget& window_;
    TCommands& commands_;
    // The maximise button's glyphs (maximise, restore) and the collapse button's (close the
    // panel, show it).
    const QPixmap maximiseGlyph_, restoreGlyph_, closePanelGlyph_, showPanelGlyph_;
    std::unique_ptr<TPointerFilter> filter_;

    // Title bar.
    TPanel* ToolsPanel = nullptr;
    TPanel* MenuPanel = nullptr;
    // Everything below it, and the hover menus.
    TPanel* ResizePanel = nullptr;
    TPanel* ButtonsPanel = nullptr;
    TPanel *pn_Notebook = nullptr, *pn_Images = nullptr;
    // The hover menus; their buttons are the command table's (TCommands::Button).
    TPanel* AlbumPanel = nullptr;
    TPanel* ImagesPanel = nullptr;
    TPanel* CollapsePanel = nullptr;
    QWidget* infoPanel_ = nullptr;

    int moveActive_ = 0, moveX_ = 0, moveY_ = 0;
    int resizeActive_ = 0, resizeX_ = 0, resizeY_ = 0;
    QRect normalBounds_;
    // The widgets whose own face entered opens or closes menus.
    std::set<QWidget*> enterWatched_;
    std::set<QWidget*> closeMenus_;
};

}  // namespace kn
