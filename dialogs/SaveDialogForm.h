#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QSlider>
#include <memory>
#include <vector>

#include "codec/ImageFormat.h"
#include "dialogs/ImageSaveSteps.h"
#include "dialogs/NameKeyFilter.h"
#include "metadata/CodecSettings.h"
#include "metadata/ImageParams.h"
#include "widgets/DesignLayout.h"
#include "widgets/ElidedLabel.h"
#include "widgets/FramelessForm.h"
#include "widgets/ImageView.h"
#include "widgets/Panel.h"
#include "widgets/ShellFolderTree.h"
#include "widgets/SpeedButton.h"

namespace kn {

class TTransparentForm;

// What sets a program's image file dialog apart, given when the program makes it. The defaults
// are the editor's dialog.
struct TSaveDialogSetup {
    // The dialog's list in the format table: the extensions it lists and the output formats it
    // offers, in their order.
    TImageFileList Formats = kImageDialogList;
    // Where it stands when shown: over the centre of its main window, or of the desktop.
    bool CentredOnDesktop = false;
    // The background of the two picture views.
    QColor ImageBackground = QColor(185, 185, 185);
    QColor CaptionColor = QColor(0, 140, 70);
    // Whether Label11, under the clicked file's name and pixel size, shows its size in KB.
    bool ShowsFileSize = false;
};

// The image file dialog. Open mode (352 pixels high, "Open Image") browses folders for image
// files with a preview and picks one or several; save mode (508 pixels, "Save Image") adds a
// name, a format with its options and the image to be written. Its labels and buttons take the
// room their texts need in the desktop's fonts, the design's sizes being the least, and the
// dialog grows with them. Created once and kept for the
// run: folder, template, name, format and options stay as the user left them. Results: 6 open
// (ChosenImagePath and the selected rows), 1 save (the file is written before the dialog
// closes), 2 cancel.
class TSaveDialogForm : public TFramelessForm {
    Q_OBJECT
public:
    explicit TSaveDialogForm(QWidget* parent = nullptr, TSaveDialogSetup setup = {});

    const TSaveDialogSetup& Setup() const { return setup_; }

    // What the callers set before showing the dialog.
    void SetUpOpenMode();
    // `image` is the picture to be saved (an alpha channel is kept by the formats that hold one)
    // and `record` the selected image's record, whose metadata a JPEG file gets. Each image
    // starts from a fresh record of the view (codec defaults, no metadata), so nothing of an
    // earlier image reaches the file.
    void SetUpSaveMode(const QImage& image, const TImageParams* record = nullptr);
    bool SaveMode() const { return mode_ == TMode::Save; }
    // The transparent-colour picker, set by the program that made both.
    void SetTransparentForm(TTransparentForm* picker) { transparentForm_ = picker; }
    TTransparentForm* TransparentForm() const { return transparentForm_; }

    // What the dialog chose, as its callers read it once it closed: the path Open took (the
    // clicked file), the paths of the selected rows under the tree's folder in list order, the
    // folder, name and extension the last Save wrote to, and the transparent colour picked last.
    const QString& ChosenImagePath() const { return chosenImagePath_; }
    QStringList SelectedPaths() const;
    const QString& SaveFolder() const { return saveFolder_; }
    const QString& SaveName() const { return saveName_; }
    const QString& SaveExt() const { return saveExt_; }
    TRGB PickedColor() const { return pickedColor_; }
    // The listed folder with a trailing "/", followed by the clicked file's name once a row is
    // clicked; and the number of files the last listing found.
    const QString& BrowsePath() const { return browsePath_; }
    int FilesCount() const { return filesCount_; }
    // The icons of the rows, by the index the format table gives each extension.
    const std::vector<QPixmap>& RowIcons() const { return ImageList2; }

    // Fills `target` with the image files of `folder` that the dialog lists and counts them in
    // FilesCount.
    void ListImageFiles(const QString& folder, QListWidget* target);
    // Moves one file to the trash after the user's confirmation; true when it went.
    bool RecycleFile(const QString& path);

    // Every close passes here: on Save (result 1) the file is written to the tree's folder under
    // the name box's text and the chosen format's extension, the transparent colour picked first
    // where the format's option asks for it. A write that cannot be made (no folder chosen, an
    // error of the file system or codec, shown to the user) returns false and keeps the dialog
    // open with its choices and both views. Otherwise both views are emptied.
    bool FormCloseQuery(int result);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // Open mode shows the browser down to the separator; save mode the whole face and one more
    // row of the form's colour under it.
    QSize ClientSizeFor(QSize faceSize) const override;

private slots:
    void FormShow();
    void ExplorerTree1Change();
    void ListBox1Click();
    void ListBox1DblClick();
    void bt_OpenImageClick();
    void bt_SaveImageClick();
    void bt_CancelOpenClick();
    void bt_CancelSaveClick();
    void bt_ExitClick();
    void bt_DeleteFileClick();
    void bt_CreateFolderClick();
    void ComboBox1Click(int index);
    void ComboBox2Change(int index);
    void tb_JPEGChange(int position);
    void tb_PNGChange(int position);

private:
    void BuildBrowser(TDesignLayout& face);
    void BuildSaveHalf(TDesignLayout& face);
    void Relist(int wantedRow);
    // Shows the clicked file's picture upright, with its upright size, or leaves the view empty
    // and raises the decoder's error.
    void ShowPreview(const QString& path);
    bool WriteOnSave();
    // The write once the folder and name are known; false when the user declined (an existing
    // file not to be replaced, the colour picker closed). Raises kn::Error.
    bool WriteChosen(const QString& target, TImageSaveChoice& choice);
    // Asks before an existing file is replaced; true when nothing stands there or Yes.
    bool ReplaceAgreed(const QString& target);

    const TSaveDialogSetup setup_;
    // Until a caller sets a mode up, the dialog shows its whole face.
    enum class TMode { None, Open, Save };
    TMode mode_ = TMode::None;
    bool relisting_ = false;
    std::unique_ptr<TImageParams> imageRecord_;  // the record of the image being saved
    TTransparentForm* transparentForm_ = nullptr;

    TPanel* DrawPanel;
    TSpeedButton* bt_Exit;
    QLabel *Label5, *Label2, *Label3;
    TElidedLabel *Label4, *Label7, *Label10, *Label6, *Label11;
    TShellFolderTree* ExplorerTree1;
    QListWidget* ListBox1;
    TPanel* Panel2;
    TImageView* FileImage;
    QLineEdit* Edit1;
    TSpeedButton *bt_CreateFolder, *bt_DeleteFile, *bt_CancelOpen, *bt_OpenImage;
    TPanel* Separator;
    TImageView* SavingImage;
    QComboBox *ComboBox1, *ComboBox2;
    QLineEdit* Edit2;
    TNameKeyFilter* Edit2KeyFilter;
    TPanel *JPGPanel, *PNGPanel, *GIFPanel, *IconPanel;
    QSlider *tb_JPEG, *tb_PNG;
    QLabel *JPEGQualityLabel, *lb_PNGCompression;
    QCheckBox *cb_ProgressiveJPEG, *cb_SaveTransparentPNG, *cb_GIFTransparent, *cb_GIFInterlaced,
        *cb_Icon;
    std::vector<QPixmap> ImageList2;

    // The module's state.
    QString browsePath_;
    int filesCount_ = 0;
    QString chosenImagePath_;
    QString saveFolder_, saveName_, saveExt_;
    TRGB pickedColor_;
};

}  // namespace kn
