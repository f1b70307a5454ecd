// Builds the controls of the main window, as the window design lays them out.
#include <QBoxLayout>
#include <QLabel>

#include "mainwindow/MainForm.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"

namespace kn {
namespace {

// kPanelFill is the one fill shared by the wallpaper tiles, the hover menus, the legends, the
// zoom, rename and tab bottom bars and the status panels, so changing it recolours all of them
// together.
const QColor kPanelFill(255, 240, 225);
// Every glyph drawn with MakeGlyph in this file is tinted with this colour: the title bar, the
// menu headers, the scroll buttons and the zoom row.
const QColor kGlyphColor(110, 45, 10);
// kMenuCaption and kMenuHover colour the text of every CaptionButton and TabButton. MenuPanel
// repeats kMenuCaption's value as a literal, so it does not follow a change here.
const QColor kMenuCaption(0, 140, 70);
const QColor kMenuHover(136, 68, 68);
// This border frames ButtonsPanel, AlbumPanel and ImagesPanel. StatusPanel repeats the same value
// as a literal, so the two change separately.
const QColor kMenuBorder(203, 150, 150);
// Here these two colours are used only by the Legend swatches. Memo1's base colour repeats
// kEditable's value as a literal.
const QColor kNonEditable(235, 245, 236);
const QColor kEditable(248, 245, 233);

// The button is parented but not placed; the caller adds it to a layout. The fixed size keeps the
// layout from stretching it. When the glyph is left out, an empty pixmap is passed.
TSpeedButton* Button(QWidget* parent, const char* name, QSize size, const QString& hint,
                     const QPixmap& glyph = QPixmap()) {
    auto* button = new TSpeedButton(parent, QString::fromLatin1(name));
    button->setFixedSize(size);
    button->SetHint(hint);
    button->SetGlyph(glyph);
    return button;
}

// Menu buttons start with text only. BuildHoverMenus later gives each one a glyph from ImageList3
// and aligns its caption to the left.
TSpeedButton* CaptionButton(QWidget* parent, const char* name, const QString& caption, QSize size) {
    auto* button = new TSpeedButton(parent, QString::fromLatin1(name));
    button->setText(caption);
    button->setFixedSize(size);
    button->setFont(CaptionFont(13, true));
    button->SetCaptionColor(kMenuCaption);
    button->SetHoverColor(kMenuHover);
    return button;
}

// The height is fixed at 4 so that menu heights can be summed exactly. For example, AlbumPanel
// holds 5 buttons of 28 and 3 separators of 4: 140 + 12 + 1 + 1 margin = 154.
TPanel* Separator(QWidget* parent) {
    auto* separator = new TPanel(parent);
    separator->setFixedHeight(4);
    separator->SetGradient(Qt::white, QColor(255, 228, 202));
    return separator;
}

// Building the QVBoxLayout with owner as its parent installs it as owner's layout. This is why
// BuildHoverMenus can later fetch it back with layout() and cast it. Spacing is zero, so only
// explicit addSpacing calls leave gaps.
QVBoxLayout* Column(QWidget* owner, int margin = 0) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

// This is the horizontal twin of Column: it has the same equal margins and zero spacing, and it is
// installed on owner in the same way.
QHBoxLayout* Row(QWidget* owner, int margin = 0) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

// The strip above a grid that explains the two cell colours.
QWidget* Legend(QWidget* parent, bool withEditable) {
    // Each swatch is 32x17, the full height of the strip, followed by a 4 px gap, its label and a
    // 16 px gap. The final stretch keeps the swatches packed to the left.
    auto* legend = new TPanel(parent);
    legend->setFixedHeight(17);
    legend->SetColor(kPanelFill);
    auto* layout = Row(legend);
    auto addSwatch = [&](const QColor& colour, const QString& text) {
        auto* swatch = new TPanel(legend);
        swatch->setFixedSize(32, 17);
        swatch->SetColor(colour);
        swatch->SetBorderColor(QColor(192, 192, 192));
        auto* label = new QLabel(text, legend);
        label->setFont(CaptionFont(11));
        layout->addWidget(swatch);
        layout->addSpacing(4);
        layout->addWidget(label);
        layout->addSpacing(16);
    };
    addSwatch(kNonEditable, QStringLiteral("Non-Editable Field"));
    // The GPS page passes false, so only the Non-Editable swatch is shown there.
    if (withEditable)
        addSwatch(kEditable, QStringLiteral("Editable Field"));
    layout->addStretch();
    return legend;
}

// Tab buttons sit in bottom bars that have no layout, so callers place them with move(). Each one
// is 96 wide, and its neighbour starts 8 px further on: 8 + 96 + 8 = 112, and 112 + 96 + 8 = 216.
TSpeedButton* TabButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new TSpeedButton(parent, QString::fromLatin1(name));
    button->setText(caption);
    button->setFixedSize(96, 26);
    button->setFont(CaptionFont(13, true));
    button->SetCaptionColor(kMenuCaption);
    button->SetHoverColor(kMenuHover);
    button->SetColor(QColor(255, 250, 244));
    return button;
}

// The empty caption is set with the same left alignment and 4 px indent that SetStatus in the
// image-list commands uses, so later status text lands in the same place.
TPanel* StatusPanel(QWidget* parent, const char* name) {
    auto* panel = new TPanel(parent, QString::fromLatin1(name));
    panel->SetColor(kPanelFill);
    panel->SetBorderColor(QColor(203, 150, 150));
    panel->setFont(CaptionFont(12));
    panel->SetCaption(QString(), Qt::AlignLeft | Qt::AlignVCenter, 4);
    return panel;
}

}  // namespace

// The 20 px gap and the 260-wide MenuPanel match ButtonsPanel's geometry in BuildHoverMenus (x 20,
// width 260), so the hover menu bar lines up with the title caption.
void TMainForm::BuildTitleBar() {
    ToolsPanel = new TPanel(this, QStringLiteral("ToolsPanel"));
    ToolsPanel->setFixedHeight(28);
    ToolsPanel->SetWallpaper(WallpaperTile(kPanelFill));
    auto* layout = Row(ToolsPanel);
    layout->addSpacing(20);

    MenuPanel = new TPanel(ToolsPanel, QStringLiteral("MenuPanel"));
    MenuPanel->setFixedSize(260, 25);
    MenuPanel->setFont(CaptionFont(17, true, true));
    MenuPanel->SetCaption(QStringLiteral("Kelvo Notebook"), Qt::AlignLeft | Qt::AlignVCenter, 4);
    MenuPanel->SetCaptionColor(QColor(0, 140, 70));
    layout->addWidget(MenuPanel, 0, Qt::AlignBottom);
    layout->addStretch();

    // The buttons are 28 high, the full height of ToolsPanel. They are added after the stretch, so
    // they sit at the right edge in the order Help, About, Minimize, Restore, Exit.
    const QSize size(30, 28);
    bt_Help = Button(ToolsPanel, "bt_Help", size, "Help", MakeGlyph(Glyph::Help, 18, kGlyphColor));
    bt_About =
        Button(ToolsPanel, "bt_About", size, "About", MakeGlyph(Glyph::About, 20, kGlyphColor));
    bt_Minimize = Button(ToolsPanel, "bt_Minimize", size, "Minimize",
                         MakeGlyph(Glyph::Minimize, 20, kGlyphColor));
    // This is the only title button whose glyph comes from ImageList1 rather than MakeGlyph, so
    // ImageList1 must already hold entry 0 when this method runs.
    bt_Restore = Button(ToolsPanel, "bt_Restore", size, "Maximize", ImageList1[0]);
    bt_Exit = Button(ToolsPanel, "bt_Exit", size, "Exit", MakeGlyph(Glyph::Exit, 20, kGlyphColor));
    for (TSpeedButton* button : {bt_Help, bt_About, bt_Minimize, bt_Restore, bt_Exit})
        layout->addWidget(button);
}

// ResizePanel must exist before this runs. The headers are 129 wide at x 1 and x 130, so they fill
// the 260-wide bar inside its 1 px border: 1 + 129 = 130, and 130 + 129 = 259.
void TMainForm::BuildHoverMenus() {
    ButtonsPanel = new TPanel(ResizePanel, QStringLiteral("ButtonsPanel"));
    ButtonsPanel->setGeometry(20, 0, 260, 28);
    ButtonsPanel->SetColor(kPanelFill);
    ButtonsPanel->SetBorderColor(kMenuBorder);
    auto makeHeader = [&](const char* name, const QString& caption, Glyph icon, int x) {
        auto* header = new TPanel(ButtonsPanel, QString::fromLatin1(name));
        header->setGeometry(x, 1, 129, 26);
        header->setFont(CaptionFont(13, true));
        header->SetCaption(caption, Qt::AlignLeft | Qt::AlignVCenter, 2);
        header->SetCaptionColor(QColor(0, 145, 72));
        header->SetIcon(MakeGlyph(icon, 24, kGlyphColor));
        return header;
    };
    pn_Notebook = makeHeader("pn_Notebook", QStringLiteral("Notebook"), Glyph::Notebook, 1);
    pn_Images = makeHeader("pn_Images", QStringLiteral("Images"), Glyph::Images, 130);

    // Both drop-downs start at y 28, just under the 28-high bar. AlbumPanel spans x 20 to 151
    // under Notebook, and ImagesPanel starts at 151 (20 + 131) and ends at 280, which is the bar's
    // right edge.
    AlbumPanel = new TPanel(ResizePanel, QStringLiteral("AlbumPanel"));
    AlbumPanel->setGeometry(20, 28, 131, 154);
    ImagesPanel = new TPanel(ResizePanel, QStringLiteral("ImagesPanel"));
    ImagesPanel->setGeometry(151, 28, 129, 274);
    for (TPanel* menu : {AlbumPanel, ImagesPanel}) {
        menu->SetColor(kPanelFill);
        menu->SetBorderColor(kMenuBorder);
        // The 1 px margin keeps the buttons off the border that was just set.
        Column(menu, 1);
    }

    const QSize album(129, 28);
    // The cast is valid only because Column installed a QVBoxLayout on this panel in the loop
    // above; changing that layout type would break it.
    auto* notebookMenu = static_cast<QVBoxLayout*>(AlbumPanel->layout());
    bt_AddImages = CaptionButton(AlbumPanel, "bt_AddImages", "Add Image(s)...", album);
    bt_Open = CaptionButton(AlbumPanel, "bt_Open", "Open Notebook...", album);
    bt_Save = CaptionButton(AlbumPanel, "bt_Save", "Save Notebook...", album);
    bt_CreateExe = CaptionButton(AlbumPanel, "bt_CreateExe", "Create EXE...", album);
    bt_Associate = CaptionButton(AlbumPanel, "bt_Associate", "Associate", album);
    notebookMenu->addWidget(bt_AddImages);
    notebookMenu->addWidget(Separator(AlbumPanel));
    notebookMenu->addWidget(bt_Open);
    notebookMenu->addWidget(bt_Save);
    notebookMenu->addWidget(Separator(AlbumPanel));
    notebookMenu->addWidget(bt_CreateExe);
    notebookMenu->addWidget(Separator(AlbumPanel));
    notebookMenu->addWidget(bt_Associate);

    // The buttons are 127 wide to fit the 129-wide panel inside its 1 px margins. The height
    // checks out the same way: 9 buttons of 28 plus 5 separators of 4, plus 2 for the margins, is
    // 274.
    const QSize images(127, 28);
    auto* imagesMenu = static_cast<QVBoxLayout*>(ImagesPanel->layout());
    bt_ViewImage = CaptionButton(ImagesPanel, "bt_ViewImage", "View Selected", images);
    bt_Copy = CaptionButton(ImagesPanel, "bt_Copy", "Copy", images);
    bt_Paste = CaptionButton(ImagesPanel, "bt_Paste", "Paste", images);
    bt_Rename = CaptionButton(ImagesPanel, "bt_Rename", "Rename Image...", images);
    bt_SaveImageAs = CaptionButton(ImagesPanel, "bt_SaveImageAs", "Save Image As...", images);
    bt_ExtractAllImages =
        CaptionButton(ImagesPanel, "bt_ExtractAllImages", "Save All Images...", images);
    bt_PrintImage = CaptionButton(ImagesPanel, "bt_PrintImage", "Print Image...", images);
    bt_Remove = CaptionButton(ImagesPanel, "bt_Remove", "Remove Image", images);
    bt_RemoveAll = CaptionButton(ImagesPanel, "bt_RemoveAll", "Clear All", images);
    imagesMenu->addWidget(bt_ViewImage);
    imagesMenu->addWidget(Separator(ImagesPanel));
    imagesMenu->addWidget(bt_Copy);
    imagesMenu->addWidget(bt_Paste);
    imagesMenu->addWidget(Separator(ImagesPanel));
    imagesMenu->addWidget(bt_Rename);
    imagesMenu->addWidget(Separator(ImagesPanel));
    imagesMenu->addWidget(bt_SaveImageAs);
    imagesMenu->addWidget(bt_ExtractAllImages);
    imagesMenu->addWidget(Separator(ImagesPanel));
    imagesMenu->addWidget(bt_PrintImage);
    imagesMenu->addWidget(Separator(ImagesPanel));
    imagesMenu->addWidget(bt_Remove);
    imagesMenu->addWidget(bt_RemoveAll);

    // The numbers index ImageList3, so it must hold entry 15. BuildPopupMenu uses the same indexes
    // for the matching entries, so each command shows one icon in both places.
    const std::pair<TSpeedButton*, int> glyphs[] = {{bt_AddImages, 3},
                                                    {bt_Open, 4},
                                                    {bt_Save, 5},
                                                    {bt_CreateExe, 6},
                                                    {bt_Associate, 15},
                                                    {bt_ViewImage, 2},
                                                    {bt_Copy, 7},
                                                    {bt_Paste, 8},
                                                    {bt_Rename, 9},
                                                    {bt_SaveImageAs, 10},
                                                    {bt_ExtractAllImages, 11},
                                                    {bt_PrintImage, 12},
                                                    {bt_Remove, 13},
                                                    {bt_RemoveAll, 14}};
    for (const auto& [button, image] : glyphs) {
        button->SetGlyph(ImageList3[static_cast<size_t>(image)]);
        button->SetCaptionLayout(Qt::AlignLeft, 3);
    }

    // All three menus start hidden. raise only orders them over siblings that already exist, so
    // the order in which the Build methods run decides whether widgets created later in
    // ResizePanel cover them.
    for (TPanel* panel : {ButtonsPanel, AlbumPanel, ImagesPanel}) {
        panel->hide();
        panel->raise();
    }
}

// WorkArea stacks the thumbnail strip, the preview and the rename bar. The strip and the preview
// each take stretch 1. Hidden widgets take no space in a Qt layout, so the strip fills the height
// while the preview is hidden.
void TMainForm::BuildLeftArea() {
    WorkArea = new QWidget(ResizePanel);
    WorkArea->setObjectName(QStringLiteral("WorkArea"));
    auto* area = Column(WorkArea);

    pn_Thumbnails = new TPanel(WorkArea, QStringLiteral("pn_Thumbnails"));
    auto* strip = Row(pn_Thumbnails);
    ThumbView1 = new TThumbView(pn_Thumbnails, QStringLiteral("ThumbView1"));
    // ThumbView2 is created hidden, as a child of ThumbView1, and is not added to any layout.
    ThumbView2 = new TThumbView(ThumbView1, QStringLiteral("ThumbView2"));
    ThumbView2->hide();
    PanelFill8 = new TPanel(pn_Thumbnails, QStringLiteral("PanelFill8"));
    PanelFill8->setFixedWidth(22);
    PanelFill8->SetWallpaper(WallpaperTile(kPanelFill));
    auto* scroll = Column(PanelFill8);
    // bt_Down carries the ScrollUp glyph and sits at the top; bt_App carries ScrollDown and sits
    // at the bottom, with the stretch between them. Both start hidden.
    bt_Down = Button(PanelFill8, "bt_Down", QSize(22, 40), QString(),
                     MakeGlyph(Glyph::ScrollUp, 18, kGlyphColor));
    bt_App = Button(PanelFill8, "bt_App", QSize(22, 40), QString(),
                    MakeGlyph(Glyph::ScrollDown, 18, kGlyphColor));
    scroll->addWidget(bt_Down);
    scroll->addStretch();
    scroll->addWidget(bt_App);
    bt_Down->hide();
    bt_App->hide();
    strip->addWidget(ThumbView1, 1);
    strip->addWidget(PanelFill8);

    pn_ImageView = new TPanel(WorkArea, QStringLiteral("pn_ImageView"));
    auto* preview = Column(pn_ImageView);
    ImageView1 = new TImageView(pn_ImageView, QStringLiteral("ImageView1"));
    ImageView1->SetWallpaper(WallpaperTile(QColor(70, 70, 70)));
    // Auto-fit starts on, in step with bt_FitImage starting checked and the three zoom buttons
    // below starting disabled.
    ImageView1->SetAutoFit(true);
    pn_SelectZoom = new TPanel(pn_ImageView, QStringLiteral("pn_SelectZoom"));
    pn_SelectZoom->setFixedHeight(24);
    pn_SelectZoom->SetColor(kPanelFill);
    pn_SelectZoom->SetBorderColor(Qt::black);
    pn_SelectZoom->setFont(CaptionFont(12));
    pn_ButtonsZoom = new TPanel(pn_SelectZoom, QStringLiteral("pn_ButtonsZoom"));
    // The width 265 is the exact sum of the row: label 77, fit 28, gap 10, three buttons 3x28, gap
    // 10, two rotate buttons 2x28. The height of 22 leaves 1 px above and below inside the 24 px
    // bar, which is why the row is moved to y 1.
    pn_ButtonsZoom->setFixedSize(265, 22);
    auto* zoomRow = Row(pn_ButtonsZoom);
    ZoomLabel = new QLabel(QStringLiteral("Zoom:"), pn_ButtonsZoom);
    ZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    ZoomLabel->setFixedWidth(77);
    ZoomLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QSize zoomButton(28, 22);
    bt_FitImage = Button(pn_ButtonsZoom, "bt_FitImage", zoomButton, "Fit Image",
                         MakeGlyph(Glyph::FitImage, 18, kGlyphColor));
    bt_FitImage->setCheckable(true);
    bt_FitImage->setChecked(true);
    bt_ZoomIn = Button(pn_ButtonsZoom, "bt_ZoomIn", zoomButton, "Zoom In",
                       MakeGlyph(Glyph::ZoomIn, 18, kGlyphColor));
    bt_OriginalSize = Button(pn_ButtonsZoom, "bt_OriginalSize", zoomButton, "Original Size",
                             MakeGlyph(Glyph::OriginalSize, 18, kGlyphColor));
    bt_ZoomOut = Button(pn_ButtonsZoom, "bt_ZoomOut", zoomButton, "Zoom Out",
                        MakeGlyph(Glyph::ZoomOut, 18, kGlyphColor));
    bt_RotateLeft = Button(pn_ButtonsZoom, "bt_RotateLeft", zoomButton, "Rotate Left",
                           MakeGlyph(Glyph::RotateLeft, 18, kGlyphColor));
    bt_RotateRight = Button(pn_ButtonsZoom, "bt_RotateRight", zoomButton, "Rotate Right",
                            MakeGlyph(Glyph::RotateRight, 18, kGlyphColor));
    for (TSpeedButton* button : {bt_ZoomIn, bt_OriginalSize, bt_ZoomOut})
        button->setEnabled(false);
    zoomRow->addWidget(ZoomLabel);
    zoomRow->addWidget(bt_FitImage);
    zoomRow->addSpacing(10);
    zoomRow->addWidget(bt_ZoomIn);
    zoomRow->addWidget(bt_OriginalSize);
    zoomRow->addWidget(bt_ZoomOut);
    zoomRow->addSpacing(10);
    zoomRow->addWidget(bt_RotateLeft);
    zoomRow->addWidget(bt_RotateRight);
    // The row is placed by pn_ImageViewResize, centred in the bar.
    pn_ButtonsZoom->move(0, 1);
    preview->addWidget(ImageView1, 1);
    preview->addWidget(pn_SelectZoom);
    ImageView1->hide();
    pn_ImageView->hide();

    // The rename bar is 23 high, and its 21-high edit is centred vertically. The name is capped at
    // 25 characters. If Accept is pressed without typing, the default text "My Photo" is what
    // bt_AcceptRenameClick stores.
    pn_Rename = new TPanel(WorkArea, QStringLiteral("pn_Rename"));
    pn_Rename->setFixedHeight(23);
    pn_Rename->SetColor(kPanelFill);
    pn_Rename->setFont(CaptionFont(11));
    auto* rename = Row(pn_Rename);
    bt_CloseRename = new TSpeedButton(pn_Rename, QStringLiteral("bt_CloseRename"));
    bt_CloseRename->setText(QStringLiteral("X"));
    bt_CloseRename->setFixedSize(25, 23);
    bt_CloseRename->setFont(CaptionFont(11, true));
    bt_CloseRename->SetCaptionColor(BgrColor(4210816));
    auto* renameLabel = new QLabel(QStringLiteral("Rename"), pn_Rename);
    renameLabel->setObjectName(QStringLiteral("Label3"));
    renameLabel->setFixedSize(64, 23);
    renameLabel->setAlignment(Qt::AlignCenter);
    renameLabel->setFont(CaptionFont(11));
    QPalette labelColour = renameLabel->palette();
    labelColour.setColor(QPalette::WindowText, BgrColor(4755712));
    renameLabel->setPalette(labelColour);
    ed_RenameImage = new QLineEdit(QStringLiteral("My Photo"), pn_Rename);
    ed_RenameImage->setObjectName(QStringLiteral("ed_RenameImage"));
    ed_RenameImage->setFixedSize(161, 21);
    ed_RenameImage->setMaxLength(25);
    bt_AcceptRename = new TSpeedButton(pn_Rename, QStringLiteral("bt_AcceptRename"));
    bt_AcceptRename->setText(QStringLiteral("Accept"));
    bt_AcceptRename->setFixedSize(55, 23);
    bt_AcceptRename->setFont(CaptionFont(11, true));
    bt_AcceptRename->SetCaptionColor(QColor(128, 128, 128));
    bt_AcceptRename->SetHoverColor(Qt::black);
    rename->addWidget(bt_CloseRename);
    rename->addWidget(renameLabel);
    rename->addWidget(ed_RenameImage, 0, Qt::AlignVCenter);
    rename->addWidget(bt_AcceptRename);
    rename->addStretch();
    pn_Rename->hide();

    area->addWidget(pn_Thumbnails, 1);
    area->addWidget(pn_ImageView, 1);
    // The rename bar is added last without stretch, so when shown it takes its fixed 23 px at the
    // bottom of WorkArea.
    area->addWidget(pn_Rename);

    // At 22 px, CollapsePanel has the same width as PanelFill8. Its button is created with an
    // empty glyph.
    CollapsePanel = new TPanel(ResizePanel, QStringLiteral("CollapsePanel"));
    CollapsePanel->setFixedWidth(22);
    CollapsePanel->SetWallpaper(WallpaperTile(kPanelFill));
    auto* collapse = Column(CollapsePanel);
    bt_Collapse =
        Button(CollapsePanel, "bt_Collapse", QSize(22, 22), "Close Info Panel", QPixmap());
    collapse->addWidget(bt_Collapse);
    collapse->addStretch();
}

// The info column is fixed at 435 wide: the annotation bar on top, then the tab pages taking the
// rest of the height.
void TMainForm::BuildInfoPanel() {
    PanelFill9 = new TPanel(ResizePanel, QStringLiteral("PanelFill9"));
    PanelFill9->setFixedWidth(435);
    PanelFill9->SetWallpaper(WallpaperTile(kPanelFill));
    auto* info = Column(PanelFill9);

    auto* annotationBar = new QWidget(PanelFill9);
    annotationBar->setFixedHeight(24);
    auto* annotation = Row(annotationBar, 2);
    auto* caption = new QLabel(QStringLiteral(" Annotation (50 chars):"), annotationBar);
    caption->setFont(CaptionFont(13, true));
    QPalette grey = caption->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    caption->setPalette(grey);
    ed_Annotation = new QLineEdit(annotationBar);
    ed_Annotation->setObjectName(QStringLiteral("ed_Annotation"));
    ed_Annotation->setFixedWidth(319);
    // The limit of 50 is the same figure stated in the caption label, so the two must change
    // together.
    ed_Annotation->setMaxLength(50);
    ed_Annotation->setFrame(false);
    ed_Annotation->setFont(CaptionFont(12));
    annotation->addWidget(caption);
    annotation->addStretch();
    annotation->addWidget(ed_Annotation);
    info->addWidget(annotationBar);

    // With tabs at the bottom, each page's buttons sit just above the tab row. The pages below are
    // created without a parent; addTab reparents them into the tab widget.
    PageControl1 = new QTabWidget(PanelFill9);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    PageControl1->setFont(CaptionFont(11));
    info->addWidget(PageControl1, 1);

    // Edit Exif.
    auto* exifPage = new QWidget;
    auto* exif = Column(exifPage);
    StringGrid1 = new TStringGrid(exifPage, QStringLiteral("StringGrid1"), 2, 48);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* exifBottom = new TPanel(exifPage);
    exifBottom->setFixedHeight(116);
    exifBottom->SetColor(kPanelFill);
    // The preview is placed at 0,0 and is 104 square inside the 116-high bar. The label, the
    // buttons and the check box all start at x 112, which is 104 plus an 8 px gap.
    ThumbImage = new TImageView(exifBottom, QStringLiteral("ThumbImage"));
    ThumbImage->setGeometry(0, 0, 104, 104);
    ThumbImage->SetBackgroundColor(Qt::black);
    ThumbImage->SetAutoFit(true);
    auto* exifImage = new QLabel(QStringLiteral("EXIF Image"), exifBottom);
    exifImage->setFont(CaptionFont(13, true));
    exifImage->setGeometry(112, 4, 120, 18);
    bt_ClearExif = TabButton(exifBottom, "bt_ClearExif", QStringLiteral("Clear Exif"));
    bt_ClearExif->move(112, 40);
    bt_AssignExif = TabButton(exifBottom, "bt_AssignExif", QStringLiteral("Save Changes"));
    bt_AssignExif->move(216, 40);
    cb_AddThumbnail = new QCheckBox(QStringLiteral("Add Thumbnail to Exif"), exifBottom);
    cb_AddThumbnail->setObjectName(QStringLiteral("cb_AddThumbnail"));
    cb_AddThumbnail->setFont(CaptionFont(13));
    cb_AddThumbnail->setGeometry(112, 76, 200, 20);
    // Adding the thumbnail starts switched on.
    cb_AddThumbnail->setChecked(true);
    exif->addWidget(Legend(exifPage, true));
    exif->addWidget(StringGrid1, 1);
    exif->addWidget(exifBottom);
    PageControl1->addTab(exifPage, QStringLiteral("Edit Exif"));

    // Edit IPTC.
    auto* iptcPage = new QWidget;
    auto* iptc = Column(iptcPage);
    StringGrid2 = new TStringGrid(iptcPage, QStringLiteral("StringGrid2"), 2, 32);
    auto* iptcBottom = new TPanel(iptcPage);
    iptcBottom->setFixedHeight(44);
    iptcBottom->SetColor(kPanelFill);
    bt_ClearIPTC = TabButton(iptcBottom, "bt_ClearIPTC", QStringLiteral("Clear IPTC"));
    bt_ClearIPTC->move(8, 9);
    SpeedButton14 = TabButton(iptcBottom, "SpeedButton14", QStringLiteral("Save Changes"));
    SpeedButton14->move(112, 9);
    iptc->addWidget(Legend(iptcPage, true));
    iptc->addWidget(StringGrid2, 1);
    iptc->addWidget(iptcBottom);
    PageControl1->addTab(iptcPage, QStringLiteral("Edit IPTC"));

    // Exif GPS.
    auto* gpsPage = new QWidget;
    auto* gps = Column(gpsPage);
    StringGrid3 = new TStringGrid(gpsPage, QStringLiteral("StringGrid3"), 2, 39);
    StringGrid3->setFont(CaptionFont(11));
    // The GPS page has only the grid and a Non-Editable legend; it has no bottom bar and no Clear
    // or Save button.
    gps->addWidget(Legend(gpsPage, false));
    gps->addWidget(StringGrid3, 1);
    PageControl1->addTab(gpsPage, QStringLiteral("Exif GPS"));

    // Add Notes.
    auto* notesPage = new QWidget;
    auto* notes = Column(notesPage);
    Memo1 = new QPlainTextEdit(notesPage);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(CaptionFont(15));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Keeping the scroll bar always on keeps the viewport width fixed, so the wrap width does not
    // change when the notes first overflow.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Base, QColor(248, 245, 233));
    memo.setColor(QPalette::Text, QColor(0, 64, 128));
    Memo1->setPalette(memo);
    auto* notesBottom = new TPanel(notesPage);
    notesBottom->setFixedHeight(44);
    notesBottom->SetColor(kPanelFill);
    bt_ClearNotes = TabButton(notesBottom, "bt_ClearNotes", QStringLiteral("Clear Notes"));
    bt_ClearNotes->move(8, 9);
    SpeedButton15 = TabButton(notesBottom, "SpeedButton15", QStringLiteral("Save Changes"));
    SpeedButton15->move(112, 9);
    notes->addWidget(Memo1, 1);
    notes->addWidget(notesBottom);
    PageControl1->addTab(notesPage, QStringLiteral("Add Notes"));

    // Edit Exif is the page shown at start.
    PageControl1->setCurrentIndex(0);
}

// The four panels are parented to ResizePanel but are not put in any layout here. Only the count
// and size panels get fixed widths; the notebook and file-name panels are left free.
void TMainForm::BuildStatusBar() {
    pn_NameNotebook = StatusPanel(ResizePanel, "pn_NameNotebook");
    pn_NumImage = StatusPanel(ResizePanel, "pn_NumImage");
    pn_FileName = StatusPanel(ResizePanel, "pn_FileName");
    pn_ImageSize = StatusPanel(ResizePanel, "pn_ImageSize");
    pn_NumImage->setFixedWidth(110);
    pn_ImageSize->setFixedWidth(130);
}

// This must run after BuildLeftArea, because it attaches the menu to pn_Thumbnails and
// pn_ImageView. ImageList3 must also be filled by then. With WidgetWithChildrenShortcut, a key
// fires only while focus is inside a widget that holds the action.
void TMainForm::BuildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto entry = [&](const char* name, const QString& caption, int image,
                     const QKeySequence& shortcut) {
        // The actions are parented to the form, not to the menu, and the same objects are shared
        // by the menu and both panels.
        auto* action = new QAction(QIcon(ImageList3[static_cast<size_t>(image)]), caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        PopupMenu1->addAction(action);
        return action;
    };
    ViewSelected1 = entry("ViewSelected1", "View Selected", 2, QKeySequence(Qt::CTRL | Qt::Key_V));
    PopupMenu1->addSeparator();
    AddImages1 = entry("AddImages1", "Add Image(s)...", 3, QKeySequence(Qt::CTRL | Qt::Key_A));
    PopupMenu1->addSeparator();
    OpenNotebook1 =
        entry("OpenNotebook1", "Open Notebook...", 4, QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveNotebook1 =
        entry("SaveNotebook1", "Save Notebook...", 5, QKeySequence(Qt::CTRL | Qt::Key_S));
    PopupMenu1->addSeparator();
    CreateExe1 = entry("CreateExe1", "Create Exe...", 6, QKeySequence(Qt::CTRL | Qt::Key_E));
    PopupMenu1->addSeparator();
    CopyImage1 = entry("CopyImage1", "Copy Image", 7, QKeySequence(Qt::CTRL | Qt::Key_C));
    // Ctrl+V belongs to "View Selected", the first entry that carries it: this entry shows the
    // key but does not register it, so the key never becomes ambiguous.
    PasteImage1 = entry("PasteImage1", "Paste Image\tCtrl+V", 8, QKeySequence());
    PopupMenu1->addSeparator();
    RenameImage1 = entry("RenameImage1", "Rename Image...", 9, QKeySequence(Qt::CTRL | Qt::Key_R));
    PopupMenu1->addSeparator();
    SaveImageAs1 =
        entry("SaveImageAs1", "Save Image As...", 10, QKeySequence(Qt::CTRL | Qt::Key_I));
    SaveAllImages1 =
        entry("SaveAllImages1", "Save All Images...", 11, QKeySequence(Qt::CTRL | Qt::Key_X));
    PopupMenu1->addSeparator();
    PrintImage1 = entry("PrintImage1", "Print Image...", 12, QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    RemoveImage1 =
        entry("RemoveImage1", "Remove Image", 13, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Ctrl+Delete removes the selected image, while Shift+Delete clears the whole list.
    ClearAll1 = entry("ClearAll1", "Clear All", 14, QKeySequence(Qt::SHIFT | Qt::Key_Delete));

    // The menu and its shortcuts belong to the strip and preview panels and their children only.
    for (TPanel* panel : {pn_Thumbnails, pn_ImageView}) {
        // Both panels hold the same actions, so a shortcut works while focus is in either one. The
        // lambda captures the panel so that the menu opens at the click point in whichever panel
        // was clicked.
        panel->addActions(PopupMenu1->actions());
        panel->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(panel, &QWidget::customContextMenuRequested, this,
                [this, panel](const QPoint& at) { PopupMenu1->popup(panel->mapToGlobal(at)); });
    }
}

// None of the timers is started or connected here. StartTimer ticks once a second, and
// OpenNotebook stops it. The other two tick every 75 ms, about 13 times a second.
void TMainForm::BuildTimers() {
    StartTimer = new QTimer(this);
    StartTimer->setObjectName(QStringLiteral("StartTimer"));
    StartTimer->setInterval(1000);
    TimerDown = new QTimer(this);
    TimerDown->setObjectName(QStringLiteral("TimerDown"));
    TimerDown->setInterval(75);
    TimerApp = new QTimer(this);
    TimerApp->setObjectName(QStringLiteral("TimerApp"));
    TimerApp->setInterval(75);
}

}  // namespace kn
