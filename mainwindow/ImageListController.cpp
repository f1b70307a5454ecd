// The commands on the list of images: adding through the image file dialog, files dropped on
// the window and Paste of the clipboard's image; Remove Image, Clear All, Copy and Rename Image.
#include "mainwindow/ImageListController.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "codec/ImageFormat.h"
#include "codec/QtBitmap.h"
#include "dialogs/InfoForm.h"
#include "dialogs/SaveDialogForm.h"
#include "mainwindow/Commands.h"
#include "mainwindow/FormParts.h"
#include "mainwindow/ImageFileLoad.h"
#include "mainwindow/ImageStore.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/StripView.h"
#include "mainwindow/logic/DroppedFiles.h"
#include "metadata/ExifBlock.h"
#include "metadata/ExifOrigin.h"
#include "platform/base/Error.h"
#include "platform/base/ErrorGuard.h"
#include "platform/base/Notifier.h"
#include "platform/base/Paths.h"
#include "widgets/Colors.h"
#include "widgets/ImageView.h"
#include "widgets/SingleLineFilter.h"

namespace kn {
namespace {

// Stands in for the preview as the owner of a record that is reset and given an EXIF thumbnail:
// the record takes its size from this picture and makes the thumbnail from it.
class TPictureOwner : public IImageParamsOwner {
public:
    explicit TPictureOwner(TImageBitmap picture) : picture_(std::move(picture)) {}
    const TImageBitmap* CurrentImage() const override { return &picture_; }

private:
    TImageBitmap picture_;
};

// A reset record with a fresh EXIF block whose thumbnail (160 pixels wide) is made from
// `picture`, handed to `use` while its owner lives.
template <class Use>
void WithFreshExifRecord(const QImage& picture, Use&& use) {
    TPictureOwner owner(BitmapFromQImage(picture));
    TImageParams params(&owner);
    params.ResetDefaults();
    params.MakeExifThumbnail();
    GiveNewExif(params, picture.width(), picture.height());
    use(params);
}

// The EXIF thumbnail (160 pixels wide) made from `picture`.
TImageBitmap ExifThumbnailOf(const QImage& picture) {
    TPictureOwner owner(BitmapFromQImage(picture));
    TImageParams params(&owner);
    params.MakeExifThumbnail();
    return std::move(*params.ExifThumbnail);
}

// The progress window of one command, when the program has one; hidden on every way out.
class TAddProgress {
public:
    TAddProgress(TInfoForm* form, const QString& operation, int steps) : form_(form) {
        if (!form_)
            return;
        scope_ = std::make_unique<TProgressScope>(*form_);
        form_->SetOperation(operation);
        form_->SetFile(QString());
        form_->SetBar(steps, 0);
        form_->ShowNow();
    }
    void Step(int index) {
        if (form_)
            form_->Step(index);
    }
    // A file that takes a while to decode is named under the operation, and the windows are
    // drawn meanwhile; empty: none.
    void ShowFile(const std::string& path) {
        if (!form_)
            return;
        form_->SetFile(
            path.empty() ? QString()
                         : QString::fromStdString(std::filesystem::path(path).filename().string()));
        form_->repaint();
    }
    void Waiting(const std::string& path) {
        ShowFile(path);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void Relabel(const QString& operation) {
        if (!form_)
            return;
        form_->SetOperation(operation);
        form_->repaint();
    }

private:
    TInfoForm* form_;
    std::unique_ptr<TProgressScope> scope_;
};

// The characters the rename box takes by typing.
constexpr int kRenameMaxLength = 25;

bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// The files a command could not add, reported together once it has added all the others: one
// message, each file with its reason.
// '"<path>" holds <N> pictures: the first <K> were added, <L> left out.'
std::string LeftOutText(const std::string& path, size_t added, int32_t leftOut) {
    return "\"" + path + "\" holds " + std::to_string(added + static_cast<size_t>(leftOut)) +
           " pictures: the first " + std::to_string(added) + " were added, " +
           std::to_string(leftOut) + " left out.";
}

// Files of more pictures than a file adds, told once the command has added all it could.
void ReportLeftOut(const std::vector<std::string>& notes) {
    if (notes.empty())
        return;
    std::string text;
    for (const std::string& note : notes)
        text += (text.empty() ? "" : "\n") + note;
    ShowMessage(text);
}

void ReportUnreadFiles(const std::vector<std::string>& reasons) {
    if (reasons.empty())
        return;
    if (reasons.size() == 1)
        throw Error(reasons.front());
    std::string message = std::to_string(reasons.size()) + " files could not be added:";
    for (const std::string& reason : reasons)
        message += "\n" + reason;
    throw Error(message);
}

}  // namespace

TImageListController::TImageListController(TImageStore& images, TEncodedImageCache& cache,
                                           TThumbView& strip, const TImageView& preview,
                                           TSelection& selection, TStatusBar& status,
                                           const TWindowDialogs& dialogs, TCommands& commands,
                                           TImageListWindow window)
    : images_(images),
      notebook_(images.Notebook()),
      cache_(cache),
      strip_(strip),
      preview_(preview),
      selection_(selection),
      status_(status),
      dialogs_(dialogs),
      commands_(commands),
      window_(std::move(window)) {
    selection_.AddObserver(this);
}

TImageListController::~TImageListController() {
    selection_.RemoveObserver(this);
}

TPanel* TImageListController::BuildRenamePanel(QWidget* parent) {
    pn_Rename = new TPanel(parent, QStringLiteral("pn_Rename"));
    pn_Rename->setFixedHeight(23);
    pn_Rename->SetColor(kPanelFill);
    pn_Rename->setFont(CaptionFont(11));
    auto* rename = Row(pn_Rename);
    TCommands& commands = commands_;
    bt_CloseRename = commands.MakeButton(Command::CloseRename, pn_Rename, QSize(25, 23));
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
    ed_RenameImage->setMaxLength(kRenameMaxLength);
    // "Names.txt" holds one line per image: a name of several lines would shift the others.
    new TSingleLineFilter(ed_RenameImage);
    bt_AcceptRename = commands.MakeButton(Command::AcceptRename, pn_Rename, QSize(55, 23));
    bt_AcceptRename->setFont(CaptionFont(11, true));
    bt_AcceptRename->SetCaptionColor(QColor(128, 128, 128));
    bt_AcceptRename->SetHoverColor(Qt::black);
    rename->addWidget(bt_CloseRename);
    rename->addWidget(renameLabel);
    rename->addWidget(ed_RenameImage, 0, Qt::AlignVCenter);
    rename->addWidget(bt_AcceptRename);
    rename->addStretch();
    pn_Rename->hide();
    // Enter in the rename box accepts the name, as the Accept button does.
    QObject::connect(ed_RenameImage, &QLineEdit::returnPressed, ed_RenameImage,
                     [this] { commands_.Run(Command::AcceptRename); });
    return pn_Rename;
}

void TImageListController::AddImagesFromDialog() {
    window_.closeHoverMenus();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!dialogs_.SaveDialogForm)
        return;
    dialogs_.SaveDialogForm->SetUpOpenMode();
    const int result = dialogs_.SaveDialogForm->exec();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (result != 6 || dialogs_.SaveDialogForm->ChosenImagePath().isEmpty())
        return;
    std::vector<std::string> paths;
    for (const QString& path : dialogs_.SaveDialogForm->SelectedPaths())
        paths.push_back(path.toStdString());
    AddImageFiles(paths);
}

int TImageListController::ThumbBox() const {
    return strip_.Layout().thumbWidth;
}

// What the preview needs of the image selected after an Add: its room while it fits pictures
// (else the full picture).
QSize TImageListController::PreviewBox() const {
    return preview_.AutoFit() ? preview_.FitBox() : QSize();
}

// The files are decoded on a pool; their pictures are appended here, in the order of the files,
// as each file and every file before it are done, and the bar follows them.
void TImageListController::AddImageFiles(const std::vector<std::string>& paths) {
    status_.ShowNotebookName(QString());
    TAddProgress progress(dialogs_.InfoForm, QStringLiteral("Add Image(s)"),
                          static_cast<int>(paths.size()));
    const int firstAdded = images_.Count();
    std::vector<std::string> failures;
    std::vector<std::string> notes;
    LoadImageFilesInOrder(
        paths, ThumbBox(), cache_,
        [&](size_t i, const TPreparedOutcome& outcome) {
            progress.Step(static_cast<int>(i));
            progress.ShowFile(paths[i]);
            try {
                AppendPictures(paths[i], outcome(), notes);
            } catch (...) {
                failures.push_back(DescribeException(std::current_exception()));
            }
        },
        [&](size_t i) { progress.Waiting(paths[i]); }, PreviewBox());
    progress.ShowFile({});
    CompleteAddedImages(firstAdded);
    FinishAdding();
    ReportLeftOut(notes);
    ReportUnreadFiles(failures);
}

void TImageListController::FormDropFiles(const std::vector<std::string>& paths) {
    // The images up to the first notebook file are loaded, on a pool; the files after a notebook
    // are not looked at.
    std::vector<size_t> images;
    size_t notebook = paths.size();
    for (size_t i = 0; i < paths.size(); ++i) {
        const DroppedFileKind kind = ClassifyDroppedFile(paths[i], ImageExtensionsOf(kDropList));
        if (kind == DroppedFileKind::Notebook) {
            notebook = i;
            break;
        }
        // A folder is skipped whatever its name says.
        if (kind == DroppedFileKind::Image && !IsFolder(paths[i]))
            images.push_back(i);
    }
    std::vector<std::string> imagePaths;
    for (const size_t i : images)
        imagePaths.push_back(paths[i]);
    // A notebook asks about the open one's changes before the progress window comes up, which
    // would stand over the question; Cancel keeps the open notebook, and the images dropped
    // before the notebook file are added all the same.
    const bool opensNotebook = notebook < paths.size() && window_.saveChangesFirst();

    TAddProgress progress(dialogs_.InfoForm, QStringLiteral("Processing..."),
                          static_cast<int>(paths.size()));
    const int firstAdded = images_.Count();
    // The bar passes every dropped file up to `end`, skipped ones included.
    size_t shown = 0;
    const auto showUpTo = [&](size_t end) {
        for (; shown < end; ++shown) {
            progress.Step(static_cast<int>(shown));
            progress.Relabel(QStringLiteral("Add Image(s)"));
        }
    };
    std::vector<std::string> failures;
    std::vector<std::string> notes;
    LoadImageFilesInOrder(
        imagePaths, ThumbBox(), cache_,
        [&](size_t k, const TPreparedOutcome& outcome) {
            showUpTo(images[k] + 1);
            progress.ShowFile(imagePaths[k]);
            try {
                AppendPictures(imagePaths[k], outcome(), notes);
            } catch (...) {
                failures.push_back(DescribeException(std::current_exception()));
            }
        },
        [&](size_t k) { progress.Waiting(imagePaths[k]); }, PreviewBox());
    progress.ShowFile({});
    showUpTo(notebook);

    if (notebook < paths.size()) {
        progress.Step(static_cast<int>(notebook));
        // The images dropped before the notebook are finished first, so that they stand
        // complete when the notebook cannot be opened. The notebook replaces everything once it
        // has been read whole (one that fails leaves the strip as it was).
        if (images_.Count() > firstAdded) {
            CompleteAddedImages(firstAdded);
            FinishAdding();
        }
        try {
            if (opensNotebook)
                window_.openNotebook(paths[notebook]);
        } catch (...) {
            failures.push_back(DescribeException(std::current_exception()));
        }
        ReportLeftOut(notes);
        ReportUnreadFiles(failures);
        return;
    }
    if (images_.Count() > 0)
        CompleteAddedImages(firstAdded);
    FinishAdding();
    ReportLeftOut(notes);
    ReportUnreadFiles(failures);
}

void TImageListController::PasteFromClipboard() {
    window_.closeHoverMenus();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return;
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return;
    PasteImage(image);
}

void TImageListController::PasteImage(const QImage& image) {
    images_.Deselect();
    WithFreshExifRecord(image, [&](const TImageParams& params) {
        const int index = images_.AppendPixels(image, params, QStringLiteral("Clipboard"));
        // The strip shows the EXIF thumbnail, as it does for every completed image.
        images_.SetThumbnail(index, QImageFromBitmap(*params.ExifThumbnail));
    });
    images_.NumberFrames();
    FinishAdding();
}

// Every picture of the file goes into both views, named after the file, with an empty note.
// The file was decoded whole before, so a file that fails adds nothing; one of more pictures
// than a file adds says how many it left out in `notes`.
void TImageListController::AppendPictures(const std::string& path, TPreparedFile file,
                                          std::vector<std::string>& notes) {
    const QString name = QString::fromStdString(FileNameOf(path));
    images_.Deselect();
    if (file.LeftOut > 0)
        notes.push_back(LeftOutText(path, file.Pictures.size(), file.LeftOut));
    for (TPreparedImage& picture : file.Pictures)
        images_.AppendCopy(std::move(picture.Copy), std::move(picture.Decode), picture.Size,
                           picture.Thumbnail, *picture.Params, name, picture.Full,
                           std::move(picture.DecodeReduced));
}

// An image without an EXIF block gets one for the grids, with a thumbnail made from the strip's
// thumbnail, which the strip then shows. Only its EXIF is touched: its IPTC, XMP, resolution and
// every segment of its file stay, and a JPEG file whose new EXIF nobody edits is saved as the
// very bytes it was (RememberMadeExif). Only the images this command added are looked at: an
// earlier image whose EXIF was cleared is not given EXIF behind the user's back.
void TImageListController::CompleteAddedImages(int firstAdded) {
    for (int i = std::max(firstAdded, 0); i < images_.Count(); ++i) {
        if (images_.Params(i).HasExif)
            continue;
        const TImageBitmap thumbnail = ExifThumbnailOf(images_.Thumbnail(i));
        const QSize size = images_.ImageSize(i);
        images_.EditParams(i, [&](TImageParams& params) {
            GiveNewExif(params, size.width(), size.height());
            params.ExifThumbnail = std::make_unique<TImageBitmap>(thumbnail.Clone());
            RememberMadeExif(params);
        });
        images_.SetThumbnail(i, QImageFromBitmap(thumbnail));
    }
    images_.NumberFrames();
}

void TImageListController::FinishAdding() {
    const int count = images_.Count();
    if (count > 0) {
        const int last = count - 1;
        images_.Select(last);
        if (!ThumbStripView(strip_).FullyVisible(last))
            strip_.SetViewY(strip_.MaxViewY());
        window_.showSelected(last);
    }
    window_.stripBookkeeping();
    status_.ShowImageCount(count);
}

void TImageListController::Remove() {
    window_.closeHoverMenus();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (images_.Count() == 0)
        return;
    status_.ShowNotebookName(QString());
    // With no image selected there is nothing to remove.
    if (!images_.Remove(images_.Selected()))
        return;
    // With the last image gone, what showed it has emptied itself; else the image that took its
    // place is shown.
    window_.stripResized();
    if (images_.Count() > 0)
        window_.showSelected(images_.Selected());
    status_.ShowImageCount(images_.Count());
}

void TImageListController::RemoveAll() {
    window_.closeHoverMenus();
    if (window_.saveChangesFirst())
        ClearAll();
}

void TImageListController::ClearAll() {
    window_.closeHoverMenus();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (images_.Count() == 0)
        return;
    status_.ShowNotebookName(QString());
    window_.forgetNotebookFile();
    notebook_.SetAnnotation(std::string());
    // The preview, the info panel, the notes box and the selected image's status panels empty
    // themselves when the notebook is cleared.
    images_.Clear();
    strip_.repaint();
    window_.stripResized();
    status_.ClearImageCount();
    notebook_.MarkSaved();
}

// The full image as stored goes to the clipboard: a rotation shown in the preview is not copied.
void TImageListController::Copy() {
    window_.closeHoverMenus();
    const int selected = images_.Selected();
    if (images_.Count() == 0 || selected < 0)
        return;
    QGuiApplication::clipboard()->setImage(images_.FullImage(selected));
}

void TImageListController::OpenRenamePanel() {
    window_.closeHoverMenus();
    ShowSelectedName();
    pn_Rename->show();
}

void TImageListController::SelectionShown(int) {
    SelectionChanged();
}

// Only another image replaces the box's text: the selection refresh that follows a metadata
// edit leaves what the user is typing alone.
void TImageListController::SelectionChanged() {
    if (pn_Rename && pn_Rename->isVisible() && SelectedId() != shownId_)
        ShowSelectedName();
}

TImageId TImageListController::SelectedId() const {
    const int selected = images_.Selected();
    return selected >= 0 && selected < notebook_.Count() ? notebook_.Id(selected) : 0;
}

void TImageListController::ShowSelectedName() {
    const int selected = images_.Selected();
    shownId_ = SelectedId();
    const QString name = shownId_ != 0 ? images_.Name(selected) : QString();
    // A longer name than the box takes by typing is shown whole, so that Accept never cuts it.
    ed_RenameImage->setMaxLength(std::max<int>(kRenameMaxLength, name.size()));
    ed_RenameImage->setText(name);
}

void TImageListController::CloseRenamePanel() {
    pn_Rename->hide();
}

// The name lives in the strip's caption only; the panel stays open for the next image.
void TImageListController::AcceptRename() {
    const int selected = images_.Selected();
    if (images_.Count() == 0 || selected < 0)
        return;
    images_.SetName(selected, ed_RenameImage->text());
    strip_.repaint();
    status_.ShowFileName(images_.Name(selected));
}

}  // namespace kn
