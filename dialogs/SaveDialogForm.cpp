/*
 * Builds a frameless image file dialog. Its upper half browses a folder tree and a list of image
 * files with a preview, and its lower half names the picture handed to it, picks a format and
 * writes it. The constructor builds both halves once. SetUpOpenMode or SetUpSaveMode then sets
 * mode_, which ClientSizeFor reads to cut the window down to the browser or to show the whole
 * face. Each non-spontaneous show refreshes the tree and relists its folder; tree changes, row
 * clicks, deletes and new folders all go through Relist and ListBox1Click, which share browsePath_
 * and the relisting_ flag. Open, Save and both Cancel buttons end in done, which passes
 * FormCloseQuery, so a Save writes the file through WriteOnSave and WriteChosen before the dialog
 * may close.
 */
#include "dialogs/SaveDialogForm.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QShowEvent>
#include <algorithm>

#include "codec/QtBitmap.h"
#include "dialogs/DialogParts.h"
#include "dialogs/FileListing.h"
#include "dialogs/ImageFileTypes.h"
#include "dialogs/ImageSaveSteps.h"
#include "dialogs/NewFolder.h"
#include "dialogs/PreviewImage.h"
#include "dialogs/TransparentForm.h"
#include "notebook/NotebookListing.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Error.h"
#include "platform/base/ErrorGuard.h"
#include "platform/base/Notifier.h"
#include "platform/base/Paths.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"
#include "widgets/Trash.h"

namespace kn {
namespace {

// The design size of the client area in pixels; every rectangle below is given in this frame, and
// open mode shows only its upper part.
constexpr QSize kClientSize(640, 505);
// The window in save mode is one row of the form's colour taller than its face.
constexpr int kSaveModeBelowFace = 1;

// Makes a picture view that fits its image to its size on the given background, starts it empty
// and places it on the layout at its design rectangle.
TImageView* MakePreview(TDesignLayout& layout, const char* name, const QRect& place,
                        const QColor& background) {
    auto* view = new TImageView(layout.parentWidget(), QString::fromLatin1(name));
    view->SetAutoFit(true);
    view->SetBackgroundColor(background);
    view->Clear();
    layout.Place(view, place);
    return view;
}

// An option panel of the save half, hidden until its format is chosen, with its caption; its
// controls are placed on the returned layout.
TDesignLayout* MakeOptionPanel(TDesignLayout& face, TPanel*& panel, const char* name,
                               const QString& caption) {
    panel = new TPanel(face.parentWidget(), QString::fromLatin1(name));
    panel->SetColor(QColor(255, 248, 240));
    panel->SetBorderColor(FormColor());
    panel->hide();
    // All four option panels get this same rectangle, so they overlap; ComboBox2Change shows at
    // most one of them at a time.
    TDesignLayout* inner = face.PlaceContainer(panel, QRect(324, 364, 173, 131));
    MakeDialogLabel(*inner, "Caption", caption, QRect(6, 4, 160, 15));
    return inner;
}

// Every check box shares one left edge and width, and only `top` differs, so two boxes on one
// panel need different tops, as the GIF panel's 40 and 64 show.
QCheckBox* MakeCheckBox(TDesignLayout& layout, const char* name, const QString& text, int top) {
    auto* box = new QCheckBox(text, layout.parentWidget());
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(CaptionFont(12));
    layout.Place(box, QRect(6, top, 164, 18));
    return box;
}

// Each slider lands at the same spot under its panel's caption. The value label built beside it
// starts with the same number as `position` (96 for JPEG, 8 for PNG), because the change slots
// update the label only on later moves.
QSlider* MakeTrackBar(TDesignLayout& layout, const char* name, int min, int max, int position) {
    auto* bar = new QSlider(Qt::Horizontal, layout.parentWidget());
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(min, max);
    bar->setValue(position);
    layout.Place(bar, QRect(6, 40, 160, 22));
    return bar;
}

// An empty drop-down placed at its design rectangle; the caller fills it.
QComboBox* MakeDropDown(TDesignLayout& layout, const char* name, const QRect& place) {
    auto* list = new QComboBox(layout.parentWidget());
    list->setObjectName(QString::fromLatin1(name));
    layout.Place(list, place);
    return list;
}

}  // namespace

// The face, the caption with its exit button and the row icons are made before either half,
// because BuildBrowser's row delegate keeps a pointer to ImageList2.
TSaveDialogForm::TSaveDialogForm(QWidget* parent, TSaveDialogSetup setup)
    : TFramelessForm(parent, QStringLiteral("SaveDialogForm"), kClientSize),
      setup_(std::move(setup)) {
    TDesignLayout* face = MakeDialogFace(this, kClientSize);
    const TCaptionParts caption =
        MakeCaptionPanel(*face, setup_.CaptionColor, QStringLiteral("Save Image"));
    DrawPanel = caption.Panel;
    bt_Exit = caption.Exit;

    // Indices 0 and 1 are not used by the listing.
    ImageList2 = {MakeFileTypeIcon(QString(), QColor(150, 150, 150)),
                  MakeFileTypeIcon(QString(), QColor(150, 150, 150)),
                  MakeFileTypeIcon(QStringLiteral("B"), QColor(40, 90, 170)),
                  MakeFileTypeIcon(QStringLiteral("J"), QColor(200, 110, 20)),
                  MakeFileTypeIcon(QStringLiteral("P"), QColor(30, 140, 80)),
                  MakeFileTypeIcon(QStringLiteral("G"), QColor(140, 60, 160)),
                  MakeFileTypeIcon(QStringLiteral("I"), QColor(60, 130, 170)),
                  MakeFileTypeIcon(QStringLiteral("M"), QColor(110, 110, 40)),
                  MakeFileTypeIcon(QStringLiteral("PS"), QColor(20, 60, 120)),
                  MakeFileTypeIcon(QStringLiteral("T"), QColor(170, 40, 40)),
                  MakeFileTypeIcon(QStringLiteral("TF"), QColor(120, 70, 30)),
                  MakeFileTypeIcon(QStringLiteral("PC"), QColor(90, 90, 90))};

    // Both halves are placed on the same face, and SetFace then hands that face's widget to the
    // frameless form as its content.
    BuildBrowser(*face);
    BuildSaveHalf(*face);
    SetFace(face->parentWidget());

    connect(bt_Exit, &QAbstractButton::clicked, this, &TSaveDialogForm::bt_ExitClick);
}

void TSaveDialogForm::BuildBrowser(TDesignLayout& face) {
    Label5 = MakeDialogLabel(face, "Label5", QStringLiteral("Path:"), QRect(8, 32, 28, 15));
    Label4 = MakeElidedLabel(face, "Label4", QRect(36, 32, 601, 15));
    Label2 =
        MakeDialogLabel(face, "Label2", QStringLiteral("Disks & Folders:"), QRect(8, 48, 200, 15));
    Label3 = MakeDialogLabel(face, "Label3", QStringLiteral("Images:"), QRect(256, 48, 100, 15));
    Label7 =
        MakeElidedLabel(face, "Label7", QRect(363, 48, 130, 15), Qt::AlignRight | Qt::AlignVCenter);

    ExplorerTree1 = new TShellFolderTree(face.parentWidget(), QStringLiteral("ExplorerTree1"));
    face.Place(ExplorerTree1, QRect(7, 64, 241, 244));

    ListBox1 = MakeFileList(face, "ListBox1", QRect(255, 64, 241, 244));
    // Several rows may be selected for SelectedPaths, while the preview, Label4 and BrowsePath
    // follow only the current row.
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The delegate draws each row with the icon in ImageList2 at the index ImageIconIndex gives
    // that name for this dialog's own format list, which the lambda captures by copy.
    ListBox1->setItemDelegate(new TIconRowDelegate(
        ListBox1, &ImageList2,
        [list = setup_.Formats](const QString& name) { return ImageIconIndex(name, list); }));
    // Panel2 lies over the list; Relist shows it whenever no folder is chosen or the folder holds
    // no listed file.
    Panel2 = MakeEmptyListPanel(face, QRect(268, 145, 217, 81));

    FileImage = MakePreview(face, "FileImage", QRect(504, 64, 129, 125), setup_.ImageBackground);
    Label10 = MakeElidedLabel(face, "Label10", QRect(504, 196, 129, 15));
    Label6 = MakeElidedLabel(face, "Label6", QRect(504, 212, 129, 15));
    Label11 = MakeElidedLabel(face, "Label11", QRect(504, 228, 129, 15));
    // Label11 stays hidden unless the setup asks for file sizes, and ListBox1Click fills it only
    // in that case.
    Label11->setVisible(setup_.ShowsFileSize);

    Edit1 = MakeEditBox(face, "Edit1", QRect(7, 315, 218, 21));
    bt_CreateFolder =
        MakeGlyphButton(face, "bt_CreateFolder", QStringLiteral("Create New Folder"),
                        MakeGlyph(Glyph::AddImages, 16, FormColor()), QRect(226, 315, 22, 21));
    bt_DeleteFile =
        MakeGlyphButton(face, "bt_DeleteFile", QStringLiteral("Delete File"),
                        MakeGlyph(Glyph::Remove, 16, FormColor()), QRect(474, 315, 22, 21));
    bt_CancelOpen =
        MakeTextButton(face, "bt_CancelOpen", QStringLiteral("Cancel"), QRect(540, 268, 70, 30));
    bt_OpenImage =
        MakeTextButton(face, "bt_OpenImage", QStringLiteral("Open"), QRect(540, 300, 70, 30));

    Separator = new TPanel(face.parentWidget(), QStringLiteral("Separator"));
    Separator->SetColor(FormColor());
    // The separator spans the whole width, and its bottom edge sets the window height in open mode
    // through ClientSizeFor.
    face.Place(Separator, QRect(0, 344, kClientSize.width(), 6), DesignAnchor::Span);

    connect(ExplorerTree1, &TShellFolderTree::Change, this, &TSaveDialogForm::ExplorerTree1Change);
    // Row changes that Relist makes itself are ignored here; Relist instead calls ListBox1Click
    // once, after the list is complete.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
        if (!relisting_)
            ListBox1Click();
    });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TSaveDialogForm::ListBox1DblClick);
    connect(bt_CreateFolder, &QAbstractButton::clicked, this,
            &TSaveDialogForm::bt_CreateFolderClick);
    connect(bt_DeleteFile, &QAbstractButton::clicked, this, &TSaveDialogForm::bt_DeleteFileClick);
    connect(bt_CancelOpen, &QAbstractButton::clicked, this, &TSaveDialogForm::bt_CancelOpenClick);
    connect(bt_OpenImage, &QAbstractButton::clicked, this, &TSaveDialogForm::bt_OpenImageClick);
}

void TSaveDialogForm::BuildSaveHalf(TDesignLayout& face) {
    // SavingImage shows the picture that SetUpSaveMode hands in, and WriteChosen reads it back as
    // the image to write.
    SavingImage = MakePreview(face, "SavingImage", QRect(8, 364, 129, 125), setup_.ImageBackground);

    MakeDialogLabel(face, "Label1", QStringLiteral("Select File Name from Templates:"),
                    QRect(153, 364, 164, 15));
    ComboBox1 = MakeDropDown(face, "ComboBox1", QRect(152, 384, 164, 21));
    // The name templates fill Edit2 only when the user picks one (ComboBox1Click).
    for (const char* name : kNameTemplates)
        ComboBox1->addItem(QString::fromLatin1(name));
    ComboBox1->setCurrentIndex(0);

    MakeDialogLabel(face, "Label8", QStringLiteral("Enter New File Name:"),
                    QRect(155, 412, 160, 15));
    Edit2 = MakeEditBox(face, "Edit2", QRect(152, 428, 164, 21));
    // Edit2's keys pass through TNameKeyFilter, and its text is set through the filter, as
    // ComboBox1Click also does; the box starts as Image.
    Edit2KeyFilter = new TNameKeyFilter(Edit2);
    Edit2KeyFilter->SetText(QStringLiteral("Image"));

    MakeDialogLabel(face, "Label9", QStringLiteral("Choose File Extension:"),
                    QRect(155, 456, 160, 15));
    ComboBox2 = MakeDropDown(face, "ComboBox2", QRect(152, 472, 164, 21));
    // The list holds only the formats SaveFormats keeps, in their order. WriteOnSave and
    // ComboBox2Change index that same list with this combo's index, so the two must stay in step.
    for (const TImageFormatRow* format : SaveFormats(setup_.Formats))
        ComboBox2->addItem(QString::fromLatin1(format->SaveItem));
    ComboBox2->setCurrentIndex(0);

    TDesignLayout* jpeg = MakeOptionPanel(face, JPGPanel, "JPGPanel", QStringLiteral("JPEG:"));
    // Quality runs from 1 to 100 and starts at 96, the number JPEGQualityLabel starts with below.
    tb_JPEG = MakeTrackBar(*jpeg, "tb_JPEG", 1, 100, 96);
    MakeDialogLabel(*jpeg, "LowLabel", QStringLiteral("Low"), QRect(6, 24, 60, 15));
    MakeDialogLabel(*jpeg, "GoodLabel", QStringLiteral("Good"), QRect(106, 24, 60, 15),
                    Qt::AlignRight | Qt::AlignVCenter);
    MakeDialogLabel(*jpeg, "QualityCaption", QStringLiteral("Save Quality:"), QRect(6, 68, 90, 15));
    JPEGQualityLabel =
        MakeDialogLabel(*jpeg, "JPEGQualityLabel", QStringLiteral("96"), QRect(100, 68, 40, 15));
    cb_ProgressiveJPEG =
        MakeCheckBox(*jpeg, "cb_ProgressiveJPEG", QStringLiteral("Save As Progressive JPEG"), 96);

    TDesignLayout* png = MakeOptionPanel(face, PNGPanel, "PNGPanel", QStringLiteral("PNG:"));
    // Compression runs from 0 (None) to 9 (Best) and starts at 8, matching lb_PNGCompression's
    // first text.
    tb_PNG = MakeTrackBar(*png, "tb_PNG", 0, 9, 8);
    MakeDialogLabel(*png, "NoneLabel", QStringLiteral("None"), QRect(6, 24, 60, 15));
    MakeDialogLabel(*png, "BestLabel", QStringLiteral("Best"), QRect(106, 24, 60, 15),
                    Qt::AlignRight | Qt::AlignVCenter);
    MakeDialogLabel(*png, "CompressionCaption", QStringLiteral("Save Compression:"),
                    QRect(6, 68, 110, 15));
    lb_PNGCompression =
        MakeDialogLabel(*png, "lb_PNGCompression", QStringLiteral("8"), QRect(120, 68, 40, 15));
    cb_SaveTransparentPNG =
        MakeCheckBox(*png, "cb_SaveTransparentPNG", QStringLiteral("Save Transparent Color"), 96);

    TDesignLayout* gif = MakeOptionPanel(face, GIFPanel, "GIFPanel", QStringLiteral("GIF:"));
    cb_GIFTransparent =
        MakeCheckBox(*gif, "cb_GIFTransparent", QStringLiteral("Save Transparent Color"), 40);
    cb_GIFInterlaced =
        MakeCheckBox(*gif, "cb_GIFInterlaced", QStringLiteral("Save Interlaced"), 64);

    TDesignLayout* icon = MakeOptionPanel(face, IconPanel, "IconPanel", QStringLiteral("Icon:"));
    cb_Icon = MakeCheckBox(*icon, "cb_Icon", QStringLiteral("Save Transparent Color"), 40);

    // The save half's buttons are not kept in members; only their clicks are connected below.
    TSpeedButton* cancel =
        MakeTextButton(face, "bt_CancelSave", QStringLiteral("Cancel"), QRect(540, 424, 70, 30));
    TSpeedButton* save =
        MakeTextButton(face, "bt_SaveImage", QStringLiteral("Save"), QRect(540, 456, 70, 30));

    // activated fires only for a user's pick, so filling ComboBox1 above never overwrote the name
    // box.
    connect(ComboBox1, &QComboBox::activated, this, &TSaveDialogForm::ComboBox1Click);
    // Connected after the list was filled, so only later changes of the format switch the option
    // panels.
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TSaveDialogForm::ComboBox2Change);
    connect(tb_JPEG, &QSlider::valueChanged, this, &TSaveDialogForm::tb_JPEGChange);
    connect(tb_PNG, &QSlider::valueChanged, this, &TSaveDialogForm::tb_PNGChange);
    connect(cancel, &QAbstractButton::clicked, this, &TSaveDialogForm::bt_CancelSaveClick);
    connect(save, &QAbstractButton::clicked, this, &TSaveDialogForm::bt_SaveImageClick);
}

// Callers run this before showing. mode_ is set before FitToFace because FitToFace sizes the
// window through ClientSizeFor, which reads mode_.
void TSaveDialogForm::SetUpOpenMode() {
    mode_ = TMode::Open;
    FitToFace();
    DrawPanel->SetCaption(QStringLiteral("Open Image"), Qt::AlignLeft | Qt::AlignVCenter, 8);
    bt_CancelOpen->show();
    bt_OpenImage->show();
}

void TSaveDialogForm::SetUpSaveMode(const QImage& image, const TImageParams* record) {
    // mode_ is set before FitToFace so the window takes the full save height; the open buttons are
    // hidden and the view is loaded with the picture to save.
    mode_ = TMode::Save;
    FitToFace();
    DrawPanel->SetCaption(QStringLiteral("Save Image"), Qt::AlignLeft | Qt::AlignVCenter, 8);
    bt_CancelOpen->hide();
    bt_OpenImage->hide();
    SavingImage->Clear();
    SavingImage->SetImage(image);
    // The view's record would otherwise still hold the copy an earlier JPEG save made of another
    // image, whose EXIF, GPS and orientation a TIFF file would then carry.
    SavingImage->IOParams().ResetDefaults();
    // The record is cleared first, so a save without a record passes on nothing from an earlier
    // one. A given record is copied with CopyAllFrom into one the dialog owns.
    imageRecord_.reset();
    if (record) {
        imageRecord_ = std::make_unique<TImageParams>();
        imageRecord_->CopyAllFrom(*record);
    }
}

// QRect::bottom() is the last row of the separator, so adding 1 gives the height that ends just
// under it. For example, a separator at y 344 that is 6 high has bottom 349, giving 350. Save mode
// adds one row to the face, so a face 505 high gives 506.
QSize TSaveDialogForm::ClientSizeFor(QSize faceSize) const {
    switch (mode_) {
        case TMode::Open:
            return QSize(faceSize.width(), Separator->geometry().bottom() + 1);
        case TMode::Save:
            return QSize(faceSize.width(), faceSize.height() + kSaveModeBelowFace);
        default:
            // Before any mode is set, the window matches the face.
            return faceSize;
    }
}

void TSaveDialogForm::showEvent(QShowEvent* event) {
    // The base form handles the show first; only a show the program asked for moves the dialog and
    // resets its contents.
    TFramelessForm::showEvent(event);
    if (event->spontaneous())
        return;  // the desktop showing it again (after a minimize) is no new use of the dialog
    if (setup_.CentredOnDesktop)
        MoveToDesktopCentre();
    else
        MoveToOwnerCentre();
    FormShow();
}

// Resets the new-folder name, refreshes the tree while keeping its choice, empties the preview and
// relists from the first row.
void TSaveDialogForm::FormShow() {
    Edit1->setText(QStringLiteral("My New Folder"));
    // Folders made or removed since the last use show as they are now; the chosen folder stays.
    ExplorerTree1->Refresh();
    FileImage->Clear();
    FileImage->Update();
    Relist(0);
}

void TSaveDialogForm::ExplorerTree1Change() {
    Relist(0);
}

// The count is zeroed before listing. Names are kept when ImageIconIndex finds them in this
// dialog's format list (index 0 or more), and they are appended to whatever `target` already
// holds.
void TSaveDialogForm::ListImageFiles(const QString& folder, QListWidget* target) {
    filesCount_ = 0;
    const QStringList names = ListFolderFiles(folder, [list = setup_.Formats](const QString& name) {
        return ImageIconIndex(name, list) >= 0;
    });
    target->addItems(names);
    filesCount_ = static_cast<int>(names.size());
}

// Empties every label, the preview and the list, then lists the tree's folder and selects
// `wantedRow`, clamped to the list.
void TSaveDialogForm::Relist(int wantedRow) {
    FileImage->Clear();
    Label6->clear();
    Label7->clear();
    Label10->clear();
    Label4->clear();
    Label11->clear();
    // clear() can change the current row; the flag keeps that from running ListBox1Click for rows
    // that are going away.
    relisting_ = true;
    ListBox1->clear();
    relisting_ = false;

    const QString folder = ExplorerTree1->SelectedPath();
    if (folder.isEmpty()) {
        Panel2->show();
        return;
    }
    // browsePath_ holds the folder with a trailing slash until a row is clicked; then
    // ListBox1Click appends the file's name.
    browsePath_ = WithTrailingSlash(folder);
    Label4->setText(browsePath_);
    relisting_ = true;
    ListImageFiles(browsePath_, ListBox1);
    relisting_ = false;
    // Lets pending events other than user input run, such as repainting the filled list, so clicks
    // and keys cannot re-enter the dialog before the count is shown.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Label7->setText(QStringLiteral("Files Count: %1").arg(filesCount_));

    if (ListBox1->count() == 0) {
        Panel2->show();
        return;
    }
    Panel2->hide();
    // Clamps to the last row. After deleting the last of 5 files, the wanted row 4 becomes row 3
    // of the 4 that are left.
    const int row = std::min(wantedRow, ListBox1->count() - 1);
    relisting_ = true;
    ListBox1->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    relisting_ = false;
    // Called directly, because the row was set while relisting_ suppressed the signal.
    ListBox1Click();
}

void TSaveDialogForm::ListBox1Click() {
    QListWidgetItem* row = ListBox1->currentItem();
    if (!row)
        return;
    // The path is rebuilt from the tree's folder, because browsePath_ may already end in an
    // earlier file's name.
    browsePath_ = WithTrailingSlash(ExplorerTree1->SelectedPath()) + row->text();
    Label4->setText(browsePath_);
    FileImage->Clear();
    Label6->clear();
    Label10->setText(QFileInfo(browsePath_).fileName());
    // A file the codecs cannot read leaves the preview empty; its error goes to the error box and
    // the dialog stays open.
    RunGuarded([&] { ShowPreview(browsePath_); });
    // Update runs whether or not the preview loaded, so an unreadable file leaves a repainted
    // empty view.
    FileImage->Update();
    // The size shows also for a file the codecs could not read.
    if (setup_.ShowsFileSize)
        Label11->setText(QString::fromStdString(FileSizeText(
            browsePath_.toStdString(), QLocale::system().decimalPoint().toStdString())));
}

// If LoadPreviewImage raises, the view and Label6 are left as ListBox1Click cleared them.
void TSaveDialogForm::ShowPreview(const QString& path) {
    const QImage image = LoadPreviewImage(path);
    FileImage->SetImage(image);
    Label6->setText(QStringLiteral("Width: %1; Height: %2").arg(image.width()).arg(image.height()));
}

void TSaveDialogForm::ListBox1DblClick() {
    // In save mode a double click only picks the row: closing with the open result there would
    // end the dialog without writing the file the user came to save.
    if (SaveMode())
        ListBox1Click();
    else
        bt_OpenImageClick();
}

// Open stores the clicked row's path and closes with result 6; callers then read ChosenImagePath
// and SelectedPaths.
void TSaveDialogForm::bt_OpenImageClick() {
    chosenImagePath_ = browsePath_;
    done(6);
}

// Result 1 goes through done and FormCloseQuery, which write the file before the dialog may close.
void TSaveDialogForm::bt_SaveImageClick() {
    done(1);
}

// Both cancels close with result 2 and write nothing; FormCloseQuery still empties both views.
void TSaveDialogForm::bt_CancelOpenClick() {
    done(2);
}

void TSaveDialogForm::bt_CancelSaveClick() {
    done(2);
}

// The caption's exit button closes through close(), not done, so it sets no result here.
void TSaveDialogForm::bt_ExitClick() {
    close();
}

// Every done call passes the close query first; a false answer leaves the dialog open with all its
// choices.
void TSaveDialogForm::done(int result) {
    if (FormCloseQuery(result))
        TFramelessForm::done(result);
}

// Only result 1 writes. Any other result, or a write that succeeded, empties both views.
bool TSaveDialogForm::FormCloseQuery(int result) {
    if (result == 1 && !WriteOnSave())
        return false;
    FileImage->Clear();
    SavingImage->Clear();
    return true;
}

bool TSaveDialogForm::WriteOnSave() {
    // Folder and name are stored before they are checked, so SaveFolder and SaveName hold the last
    // attempt even when it is refused.
    saveFolder_ = ExplorerTree1->SelectedPath();
    saveName_ = Edit2->text();
    // Without a chosen folder the file would land wherever the path happened to point.
    if (saveFolder_.isEmpty()) {
        ShowMessage("Choose a folder first.");
        return false;
    }
    // Without a name the file would be only its extension, hidden on this system.
    if (saveName_.isEmpty()) {
        ShowMessage("Type a name first.");
        return false;
    }
    const std::vector<const TImageFormatRow*>& formats = SaveFormats(setup_.Formats);
    // The combo's index is clamped into the save list, so an index of -1 (no current item) uses
    // the first save format.
    const TImageFormatRow& format = *formats[static_cast<size_t>(
        std::clamp(ComboBox2->currentIndex(), 0, static_cast<int>(formats.size()) - 1))];
    saveExt_ = QString::fromLatin1(format.SaveExtension);
    const QString target = WithTrailingSlash(saveFolder_) + saveName_ + saveExt_;

    // Every slider and box is copied whatever the format. Only the transparency flag depends on
    // the format, taken from the check box on that format's panel; for other formats it stays as
    // TImageSaveChoice starts it.
    TImageSaveChoice choice;
    choice.Format = format.Format;
    choice.JpegQuality = tb_JPEG->value();
    choice.JpegProgressive = cb_ProgressiveJPEG->isChecked();
    choice.PngCompression = tb_PNG->value();
    choice.GifInterlaced = cb_GIFInterlaced->isChecked();
    switch (format.Options) {
        case TSaveOptions::Png:
            choice.Transparent = cb_SaveTransparentPNG->isChecked();
            break;
        case TSaveOptions::Gif:
            choice.Transparent = cb_GIFTransparent->isChecked();
            break;
        case TSaveOptions::Icon:
            choice.Transparent = cb_Icon->isChecked();
            break;
        default:
            break;
    }
    // An error thrown by the write is shown by RunGuarded and leaves `written` false, so
    // FormCloseQuery keeps the dialog open.
    bool written = false;
    RunGuarded([&] { written = WriteChosen(target, choice); });
    return written;
}

// The checks run in this order: name, target, replace question, flattening, colour pick. Each
// refusal returns or throws before WriteImageAs is reached.
bool TSaveDialogForm::WriteChosen(const QString& target, TImageSaveChoice& choice) {
    // Name and extension are checked together, so the full file name must have no path part.
    const std::string name = (saveName_ + saveExt_).toStdString();
    if (!IsBareFileName(name))
        throw Error("Cannot save \"" + name + "\": a file name cannot hold \"/\", \"\\\" or NUL");
    // Read-only targets and names too long are refused before any question.
    AtomicFile::CheckTarget(target.toStdString());
    if (!ReplaceAgreed(target))
        return false;
    // A format without alpha gets the picture as it looks on white, and the colour picked is
    // one of that picture's (a GIF's transparent colour is then found in the file).
    TImageBitmap picture = BitmapFromQImage(SavingImage->Image());
    if (picture.HasAlpha() && !FormatHoldsAlpha(choice.Format))
        FlattenOnWhite(picture);
    // Closing the picker without a click is a cancel: nothing is written.
    if (choice.Transparent && transparentForm_ &&
        !transparentForm_->Pick(QImageFromBitmap(picture), pickedColor_))
        return false;
    // pickedColor_ keeps its last value when no pick is made, and the choice carries that value
    // either way.
    choice.PickedColor = pickedColor_;
    // The writer gets the view's own I/O record and the copied image record; the latter is null
    // when SetUpSaveMode got no record.
    WriteImageAs(target.toStdString(), picture, choice, SavingImage->IOParams(),
                 imageRecord_.get());
    return true;
}

bool TSaveDialogForm::ReplaceAgreed(const QString& target) {
    // A folder of that name is no file to replace: the write says so.
    const std::string path = target.toStdString();
    // lstat does not follow a symbolic link, so a link standing at the target counts as an
    // existing file and prompts the question. A failed lstat, as for a missing file, means there
    // is nothing to replace.
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return true;
    return AskYesNo("\"" + FileNameOf(path) + "\" already exists. Replace it?");
}

// Paths are built from the tree's current folder and the selected rows in list order; with no
// folder chosen, the list is empty.
QStringList TSaveDialogForm::SelectedPaths() const {
    const QString folder = ExplorerTree1->SelectedPath();
    QStringList paths;
    if (folder.isEmpty())
        return paths;
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (ListBox1->item(i)->isSelected())
            paths.append(WithTrailingSlash(folder) + ListBox1->item(i)->text());
    }
    return paths;
}

// Returns MoveFileToTrash's answer. bt_DeleteFileClick ignores it and relists anyway, so a file
// that was not moved shows again.
bool TSaveDialogForm::RecycleFile(const QString& path) {
    return MoveFileToTrash(path);
}

// Trashes the path Label4 shows, which after a row click is that file's full path, then relists at
// the same row. A current row of -1 becomes 0, and Relist clamps the row to the shortened list.
void TSaveDialogForm::bt_DeleteFileClick() {
    if (ListBox1->count() == 0)
        return;
    const int row = std::max(ListBox1->currentRow(), 0);
    RecycleFile(Label4->text());
    Relist(row);
}

// Nothing happens without a chosen folder. The new folder's path from CreateChildFolder becomes
// saveFolder_, and the tree is refreshed before browsing there so the new folder is in it.
void TSaveDialogForm::bt_CreateFolderClick() {
    const QString folder = ExplorerTree1->SelectedPath();
    if (folder.isEmpty())
        return;
    // A name that makes no folder (or one outside the chosen folder) leaves the tree as it is.
    RunGuarded([&] {
        saveFolder_ = CreateChildFolder(folder, Edit1->text(), ::mkdir);
        ExplorerTree1->Refresh();
        ExplorerTree1->BrowseTo(saveFolder_);
    });
}

// A negative index (no item) is ignored; otherwise the template's text goes into the name box
// through the key filter.
void TSaveDialogForm::ComboBox1Click(int index) {
    if (index >= 0)
        Edit2KeyFilter->SetText(ComboBox1->itemText(index));
}

void TSaveDialogForm::ComboBox2Change(int index) {
    const std::vector<const TImageFormatRow*>& formats = SaveFormats(setup_.Formats);
    // No format (an emptied list) leaves the panels as they are.
    if (index < 0 || index >= static_cast<int>(formats.size()))
        return;
    // Exactly one of the four panels shows for a format whose options match; formats with other
    // options show none.
    const TSaveOptions options = formats[static_cast<size_t>(index)]->Options;
    JPGPanel->setVisible(options == TSaveOptions::Jpeg);
    PNGPanel->setVisible(options == TSaveOptions::Png);
    GIFPanel->setVisible(options == TSaveOptions::Gif);
    IconPanel->setVisible(options == TSaveOptions::Icon);
}

// Keeps the value label in step with the slider; WriteOnSave reads the slider itself only when
// saving.
void TSaveDialogForm::tb_JPEGChange(int position) {
    JPEGQualityLabel->setText(QString::number(position));
}

// Keeps the compression label in step with the slider; the level itself is read in WriteOnSave.
void TSaveDialogForm::tb_PNGChange(int position) {
    lb_PNGCompression->setText(QString::number(position));
}

}  // namespace kn
