/*
 * Gives tests one page object per dialog, each holding a const reference to the dialog and
 * resolving every control on each call through FindPart with the class and object name it expects,
 * so nothing is cached and each pointer reflects the dialog as it stands. CaptionPage carries the
 * caption's three parts; BrowserPage adds the browser both file dialogs share, and SaveDialogPage
 * and NotebookDialogPage add each one's own controls, while AboutPage, FolderPickerPage,
 * ProgressPage and TransparentPage stand alone. Each derived EveryPart starts from its base's list
 * and appends, so it opens with the base's parts in the base's order. A page may be used only
 * while its dialog lives, and the controls it returns belong to the dialog.
 */
#pragma once

// The dialogs as their tests see them: one page object per dialog, each control found by its
// object name under the dialog, so the tests keep working wherever the dialog's code keeps it.
// EveryPart lists each page's controls, so that a name that went missing or is given twice fails
// one test before any test that needs it.

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <initializer_list>
#include <vector>

#include "dialogs/NameKeyFilter.h"
#include "tests/support/FindPart.h"
#include "widgets/CaptionDrag.h"
#include "widgets/ElidedLabel.h"
#include "widgets/ImageView.h"
#include "widgets/Panel.h"
#include "widgets/ShellFolderTree.h"
#include "widgets/SmoothProgressBar.h"
#include "widgets/SpeedButton.h"
#include "widgets/ThumbView.h"

namespace kn::test {

// The caption panel, its exit button and its drag, which most dialogs have.
struct CaptionPage {
    // Keeps only the reference, so the dialog must outlive the page; the tests build pages as
    // temporaries around a live dialog.
    explicit CaptionPage(const QObject& page) : dialog(page) {}
    // Typed as QObject, so a page can be built on any dialog class; FindPart searches under this
    // object.
    const QObject& dialog;
    // Looked up anew on every call; DialogPagesTest expects a name that cannot be found to record
    // a failure naming the class, the name and the dialog.
    TPanel* DrawPanel() const { return FindPart<TPanel>(dialog, "DrawPanel"); }
    TSpeedButton* bt_Exit() const { return FindPart<TSpeedButton>(dialog, "bt_Exit"); }
    TCaptionDrag* Drag() const { return FindPart<TCaptionDrag>(dialog, "Drag"); }
    // The three caption parts that every derived EveryPart list begins with.
    std::vector<QObject*> EveryPart() const { return {DrawPanel(), bt_Exit(), Drag()}; }
};

// The browser the two file dialogs share: the folder tree, the file list over its empty-list
// panel, the path line, the folder-name box with Create Folder, and Delete File.
struct BrowserPage : CaptionPage {
    using CaptionPage::CaptionPage;
    QLabel* Label5() const { return FindPart<QLabel>(dialog, "Label5"); }
    // Label4 and Label7 are asked for as TElidedLabel and the other labels as QLabel; the class is
    // part of each lookup, as the failure message that names it shows.
    TElidedLabel* Label4() const { return FindPart<TElidedLabel>(dialog, "Label4"); }
    QLabel* Label2() const { return FindPart<QLabel>(dialog, "Label2"); }
    QLabel* Label3() const { return FindPart<QLabel>(dialog, "Label3"); }
    TElidedLabel* Label7() const { return FindPart<TElidedLabel>(dialog, "Label7"); }
    TShellFolderTree* ExplorerTree1() const {
        return FindPart<TShellFolderTree>(dialog, "ExplorerTree1");
    }
    QListWidget* ListBox1() const { return FindPart<QListWidget>(dialog, "ListBox1"); }
    TPanel* Panel2() const { return FindPart<TPanel>(dialog, "Panel2"); }
    QLineEdit* Edit1() const { return FindPart<QLineEdit>(dialog, "Edit1"); }
    TSpeedButton* bt_CreateFolder() const {
        return FindPart<TSpeedButton>(dialog, "bt_CreateFolder");
    }
    TSpeedButton* bt_DeleteFile() const { return FindPart<TSpeedButton>(dialog, "bt_DeleteFile"); }
    QLineEdit* Edit2() const { return FindPart<QLineEdit>(dialog, "Edit2"); }
    // The name box's key filter.
    TNameKeyFilter* Edit2KeyFilter() const {
        // validator() returns a const pointer, hence the const_cast; qobject_cast gives null when
        // the name box has no validator or one of another class, so a caller must check before
        // use.
        return qobject_cast<TNameKeyFilter*>(const_cast<QValidator*>(Edit2()->validator()));
    }
    std::vector<QObject*> EveryPart() const {
        // The caption's parts first, then the browser's twelve in this order: fifteen in all.
        std::vector<QObject*> every = CaptionPage::EveryPart();
        for (QObject* part : std::initializer_list<QObject*>{
                 Label5(), Label4(), Label2(), Label3(), Label7(), ExplorerTree1(), ListBox1(),
                 Panel2(), Edit1(), bt_CreateFolder(), bt_DeleteFile(), Edit2()})
            every.push_back(part);
        // Returned by value, so each call performs every lookup again.
        return every;
    }
};

// The image file dialog: the browser with the clicked file's preview and the open buttons above
// the separator, the save half under it.
struct SaveDialogPage : BrowserPage {
    using BrowserPage::BrowserPage;
    TImageView* FileImage() const { return FindPart<TImageView>(dialog, "FileImage"); }
    TElidedLabel* Label10() const { return FindPart<TElidedLabel>(dialog, "Label10"); }
    TElidedLabel* Label6() const { return FindPart<TElidedLabel>(dialog, "Label6"); }
    TElidedLabel* Label11() const { return FindPart<TElidedLabel>(dialog, "Label11"); }
    TSpeedButton* bt_CancelOpen() const { return FindPart<TSpeedButton>(dialog, "bt_CancelOpen"); }
    TSpeedButton* bt_OpenImage() const { return FindPart<TSpeedButton>(dialog, "bt_OpenImage"); }
    TPanel* Separator() const { return FindPart<TPanel>(dialog, "Separator"); }
    // SavingImage and FileImage are both TImageView and are told apart only by their names.
    TImageView* SavingImage() const { return FindPart<TImageView>(dialog, "SavingImage"); }
    // Here Label1 and Label8 are plain QLabel, while the notebook dialog's page asks for its
    // Label1 as TElidedLabel: the same name is looked for in a different class per dialog, and
    // each page answers only for its own dialog.
    QLabel* Label1() const { return FindPart<QLabel>(dialog, "Label1"); }
    QComboBox* ComboBox1() const { return FindPart<QComboBox>(dialog, "ComboBox1"); }
    QLabel* Label8() const { return FindPart<QLabel>(dialog, "Label8"); }
    QLabel* Label9() const { return FindPart<QLabel>(dialog, "Label9"); }
    // DialogPagesTest sets index 1 of this box for its JPEG case and index 2 for its PNG case.
    QComboBox* ComboBox2() const { return FindPart<QComboBox>(dialog, "ComboBox2"); }
    TPanel* JPGPanel() const { return FindPart<TPanel>(dialog, "JPGPanel"); }
    TPanel* PNGPanel() const { return FindPart<TPanel>(dialog, "PNGPanel"); }
    TPanel* GIFPanel() const { return FindPart<TPanel>(dialog, "GIFPanel"); }
    TPanel* IconPanel() const { return FindPart<TPanel>(dialog, "IconPanel"); }
    QSlider* tb_JPEG() const { return FindPart<QSlider>(dialog, "tb_JPEG"); }
    QSlider* tb_PNG() const { return FindPart<QSlider>(dialog, "tb_PNG"); }
    QLabel* JPEGQualityLabel() const { return FindPart<QLabel>(dialog, "JPEGQualityLabel"); }
    QLabel* lb_PNGCompression() const { return FindPart<QLabel>(dialog, "lb_PNGCompression"); }
    QCheckBox* cb_ProgressiveJPEG() const {
        return FindPart<QCheckBox>(dialog, "cb_ProgressiveJPEG");
    }
    QCheckBox* cb_SaveTransparentPNG() const {
        return FindPart<QCheckBox>(dialog, "cb_SaveTransparentPNG");
    }
    QCheckBox* cb_GIFTransparent() const {
        return FindPart<QCheckBox>(dialog, "cb_GIFTransparent");
    }
    QCheckBox* cb_GIFInterlaced() const { return FindPart<QCheckBox>(dialog, "cb_GIFInterlaced"); }
    QCheckBox* cb_Icon() const { return FindPart<QCheckBox>(dialog, "cb_Icon"); }
    TSpeedButton* bt_CancelSave() const { return FindPart<TSpeedButton>(dialog, "bt_CancelSave"); }
    TSpeedButton* bt_SaveImage() const { return FindPart<TSpeedButton>(dialog, "bt_SaveImage"); }
    // The four option panels in the order of their formats.
    std::vector<TPanel*> OptionPanels() const {
        // Typed as TPanel, unlike EveryPart's QObject list, so callers can use the panels directly
        // as widgets.
        return {JPGPanel(), PNGPanel(), GIFPanel(), IconPanel()};
    }

    // The browser's fifteen parts first, then these 28, 43 in all; the open-mode case in
    // DialogPagesTest lists them too, so the save half must exist under the dialog in either mode.
    std::vector<QObject*> EveryPart() const {
        std::vector<QObject*> every = BrowserPage::EveryPart();
        for (QObject* part : std::initializer_list<QObject*>{FileImage(),
                                                             Label10(),
                                                             Label6(),
                                                             Label11(),
                                                             bt_CancelOpen(),
                                                             bt_OpenImage(),
                                                             Separator(),
                                                             SavingImage(),
                                                             Label1(),
                                                             ComboBox1(),
                                                             Label8(),
                                                             Label9(),
                                                             ComboBox2(),
                                                             JPGPanel(),
                                                             PNGPanel(),
                                                             GIFPanel(),
                                                             IconPanel(),
                                                             tb_JPEG(),
                                                             tb_PNG(),
                                                             JPEGQualityLabel(),
                                                             lb_PNGCompression(),
                                                             cb_ProgressiveJPEG(),
                                                             cb_SaveTransparentPNG(),
                                                             cb_GIFTransparent(),
                                                             cb_GIFInterlaced(),
                                                             cb_Icon(),
                                                             bt_CancelSave(),
                                                             bt_SaveImage()})
            every.push_back(part);
        return every;
    }
};

// The notebook file dialog: the browser with the clicked file's size, the name box and the
// buttons that end it.
struct NotebookDialogPage : BrowserPage {
    using BrowserPage::BrowserPage;
    // Label1 is a TElidedLabel here; bt_CancelOpen shares its name with the image dialog's, which
    // causes no clash because each page searches only its own dialog.
    TElidedLabel* Label1() const { return FindPart<TElidedLabel>(dialog, "Label1"); }
    QLabel* Label8() const { return FindPart<QLabel>(dialog, "Label8"); }
    TSpeedButton* bt_OpenText() const { return FindPart<TSpeedButton>(dialog, "bt_OpenText"); }
    TSpeedButton* bt_SaveText() const { return FindPart<TSpeedButton>(dialog, "bt_SaveText"); }
    TSpeedButton* bt_CancelOpen() const { return FindPart<TSpeedButton>(dialog, "bt_CancelOpen"); }

    std::vector<QObject*> EveryPart() const {
        // The browser's fifteen parts and these five: twenty in all.
        std::vector<QObject*> every = BrowserPage::EveryPart();
        for (QObject* part : std::initializer_list<QObject*>{Label1(), Label8(), bt_OpenText(),
                                                             bt_SaveText(), bt_CancelOpen()})
            every.push_back(part);
        return every;
    }
};

// The print preview: the page, the size and position choices, the paper and the buttons.
struct PrintPage : CaptionPage {
    using CaptionPage::CaptionPage;
    TImageView* PrintView() const { return FindPart<TImageView>(dialog, "PrintView"); }
    TPanel* Panel1() const { return FindPart<TPanel>(dialog, "Panel1"); }
    TThumbView* ThumbView1() const { return FindPart<TThumbView>(dialog, "ThumbView1"); }
    TThumbView* ThumbView2() const { return FindPart<TThumbView>(dialog, "ThumbView2"); }
    // The box holding the size choices; the choices themselves are read through rg_ImageSizeItems.
    QGroupBox* rg_ImageSize() const { return FindPart<QGroupBox>(dialog, "rg_ImageSize"); }
    // The size choices by their index: 0 "Normal", 1 "Fit to Page", 2 "Stretch".
    QButtonGroup* rg_ImageSizeItems() const {
        // A QButtonGroup is a QObject and not a widget, so FindPart must reach plain objects as
        // well, and EveryPart lists QObject pointers rather than widgets.
        return FindPart<QButtonGroup>(dialog, "rg_ImageSizeItems");
    }
    QGroupBox* GroupBox1() const { return FindPart<QGroupBox>(dialog, "GroupBox1"); }
    // Looks up any speed button by name; the nine position accessors below all go through it.
    TSpeedButton* Position(const char* name) const { return FindPart<TSpeedButton>(dialog, name); }
    TSpeedButton* bt_LeftTop() const { return Position("bt_LeftTop"); }
    TSpeedButton* bt_Top() const { return Position("bt_Top"); }
    TSpeedButton* bt_RightTop() const { return Position("bt_RightTop"); }
    TSpeedButton* bt_Left() const { return Position("bt_Left"); }
    TSpeedButton* bt_Center() const { return Position("bt_Center"); }
    TSpeedButton* bt_Right() const { return Position("bt_Right"); }
    TSpeedButton* bt_LeftBottom() const { return Position("bt_LeftBottom"); }
    TSpeedButton* bt_Bottom() const { return Position("bt_Bottom"); }
    TSpeedButton* bt_RightBottom() const { return Position("bt_RightBottom"); }
    TSpeedButton* bt_PageSetup() const { return FindPart<TSpeedButton>(dialog, "bt_PageSetup"); }
    TSpeedButton* bt_PrintColor() const { return FindPart<TSpeedButton>(dialog, "bt_PrintColor"); }
    TPanel* Shape1() const { return FindPart<TPanel>(dialog, "Shape1"); }
    // Found under the preview like its controls, so the colour dialog must be a descendant of the
    // preview's object.
    QColorDialog* ColorDialog1() const { return FindPart<QColorDialog>(dialog, "ColorDialog1"); }
    TSpeedButton* bt_Cancel() const { return FindPart<TSpeedButton>(dialog, "bt_Cancel"); }
    TSpeedButton* bt_Print() const { return FindPart<TSpeedButton>(dialog, "bt_Print"); }

    std::vector<QObject*> EveryPart() const {
        // The caption's three parts, then these 22: 25 in all.
        std::vector<QObject*> every = CaptionPage::EveryPart();
        for (QObject* part :
             std::initializer_list<QObject*>{PrintView(),      Panel1(),        ThumbView1(),
                                             ThumbView2(),     rg_ImageSize(),  rg_ImageSizeItems(),
                                             GroupBox1(),      bt_LeftTop(),    bt_Top(),
                                             bt_RightTop(),    bt_Left(),       bt_Center(),
                                             bt_Right(),       bt_LeftBottom(), bt_Bottom(),
                                             bt_RightBottom(), bt_PageSetup(),  bt_PrintColor(),
                                             Shape1(),         ColorDialog1(),  bt_Cancel(),
                                             bt_Print()})
            every.push_back(part);
        return every;
    }
};

// The About box: its face and inner panel, the labels on it, Ok and the two drags.
struct AboutPage {
    // Not a CaptionPage: the About box has no DrawPanel or bt_Exit, and it has two drags, FaceDrag
    // and BorderDrag, where the caption dialogs have one named Drag.
    explicit AboutPage(const QObject& page) : dialog(page) {}
    const QObject& dialog;
    // The face AboutBoxTest drags from near its lower left, at (3, 340) in the face's own
    // coordinates.
    TPanel* PanelFill1() const { return FindPart<TPanel>(dialog, "PanelFill1"); }
    // Looked up as a QFrame; AboutBoxTest checks that every QLabel among its children lies within
    // its rect.
    QFrame* Panel1() const { return FindPart<QFrame>(dialog, "Panel1"); }
    QLabel* ProductName() const { return FindPart<QLabel>(dialog, "ProductName"); }
    QLabel* Version() const { return FindPart<QLabel>(dialog, "Version"); }
    QLabel* Label1() const { return FindPart<QLabel>(dialog, "Label1"); }
    QLabel* Label2() const { return FindPart<QLabel>(dialog, "Label2"); }
    // The link.
    QLabel* Label4() const { return FindPart<QLabel>(dialog, "Label4"); }
    QLabel* Label3() const { return FindPart<QLabel>(dialog, "Label3"); }
    // AboutBoxTest expects it at (73, 304), 97 by 33, closing the box with result 1.
    TSpeedButton* bt_OKAbout() const { return FindPart<TSpeedButton>(dialog, "bt_OKAbout"); }
    TCaptionDrag* FaceDrag() const { return FindPart<TCaptionDrag>(dialog, "FaceDrag"); }
    TCaptionDrag* BorderDrag() const { return FindPart<TCaptionDrag>(dialog, "BorderDrag"); }

    std::vector<QObject*> EveryPart() const {
        return {PanelFill1(), Panel1(), ProductName(), Version(),  Label1(),    Label2(),
                Label4(),     Label3(), bt_OKAbout(),  FaceDrag(), BorderDrag()};
    }
};

// The folder picker: its caption panel, the name box with Create Folder, the tree and the
// buttons.
struct FolderPickerPage {
    // Stands alone rather than deriving from CaptionPage: it shares the names bt_Exit and Drag,
    // but its caption panel is named ToolsPanel, not DrawPanel.
    explicit FolderPickerPage(const QObject& page) : dialog(page) {}
    const QObject& dialog;
    TPanel* ToolsPanel() const { return FindPart<TPanel>(dialog, "ToolsPanel"); }
    TSpeedButton* bt_Exit() const { return FindPart<TSpeedButton>(dialog, "bt_Exit"); }
    TCaptionDrag* Drag() const { return FindPart<TCaptionDrag>(dialog, "Drag"); }
    // Below the caption: the controls' positions count from here.
    QWidget* PanelFill() const { return FindPart<QWidget>(dialog, "PanelFill"); }
    QLabel* Label1() const { return FindPart<QLabel>(dialog, "Label1"); }
    QLineEdit* Edit1() const { return FindPart<QLineEdit>(dialog, "Edit1"); }
    TSpeedButton* bt_CreateFolder() const {
        return FindPart<TSpeedButton>(dialog, "bt_CreateFolder");
    }
    // The tree is named DirectTree here, where the file dialogs name theirs ExplorerTree1.
    TShellFolderTree* DirectTree() const {
        return FindPart<TShellFolderTree>(dialog, "DirectTree");
    }
    TSpeedButton* bt_Cancel() const { return FindPart<TSpeedButton>(dialog, "bt_Cancel"); }
    TSpeedButton* bt_Ok() const { return FindPart<TSpeedButton>(dialog, "bt_Ok"); }

    std::vector<QObject*> EveryPart() const {
        // Ten parts, the caption's three first as in the other pages.
        return {ToolsPanel(), bt_Exit(),         Drag(),       PanelFill(), Label1(),
                Edit1(),      bt_CreateFolder(), DirectTree(), bt_Cancel(), bt_Ok()};
    }
};

// The progress window: the operation, the file and the bar.
struct ProgressPage {
    explicit ProgressPage(const QObject& page) : dialog(page) {}
    const QObject& dialog;
    TPanel* PanelFill1() const { return FindPart<TPanel>(dialog, "PanelFill1"); }
    QLabel* Label1() const { return FindPart<QLabel>(dialog, "Label1"); }
    TElidedLabel* Label2() const { return FindPart<TElidedLabel>(dialog, "Label2"); }
    // Typed as TSmoothProgressBar, so tests can reach its own members without a cast.
    TSmoothProgressBar* ProgressBar1() const {
        return FindPart<TSmoothProgressBar>(dialog, "ProgressBar1");
    }
    std::vector<QObject*> EveryPart() const {
        return {PanelFill1(), Label1(), Label2(), ProgressBar1()};
    }
};

// The transparent-colour picker: the strip with its instruction over the picture.
struct TransparentPage {
    // DialogPagesTest checks only this page's names; the picker is left out of its text-fit test,
    // since it lays itself out for each picture it shows.
    explicit TransparentPage(const QObject& page) : dialog(page) {}
    const QObject& dialog;
    TPanel* PanelFill1() const { return FindPart<TPanel>(dialog, "PanelFill1"); }
    QLabel* Label1() const { return FindPart<QLabel>(dialog, "Label1"); }
    // Looked up as a TImageView, the class the file dialog's previews and the print view are also
    // asked for as.
    TImageView* TransparentImage() const {
        return FindPart<TImageView>(dialog, "TransparentImage");
    }
    std::vector<QObject*> EveryPart() const { return {PanelFill1(), Label1(), TransparentImage()}; }
};

}  // namespace kn::test
