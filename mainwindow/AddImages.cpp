// Adding images to the notebook: Add Image(s) through the image file dialog, files dropped on
// the window, and Paste of the clipboard's image.
#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "codec/QtBitmap.h"
#include "dialogs/InfoForm.h"
#include "dialogs/SaveDialogForm.h"
#include "mainwindow/ImageFileLoad.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/StripView.h"
#include "mainwindow/logic/DroppedFiles.h"
#include "mainwindow/logic/StatusTexts.h"
#include "platform/base/Error.h"
#include "platform/base/ErrorGuard.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

void SetStatus(TPanel* panel, const QString& text) {
    panel->SetCaption(text, Qt::AlignLeft | Qt::AlignVCenter, 4);
}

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
    params.HasExif = true;
    use(params);
}

// The progress window of one command, when the program has one; hidden on every way out.
class TAddProgress {
public:
    TAddProgress(TInfoForm* form, const QString& operation, int steps) : form_(form) {
        if (!form_)
            return;
        scope_ = std::make_unique<TProgressScope>(*form_);
        form_->Label1->setText(operation);
        form_->Label2->clear();
        form_->ProgressBar1->SetMax(steps);
        form_->ProgressBar1->SetPosition(0);
        form_->ShowNow();
    }
    void Step(int index) {
        if (form_)
            form_->Step(index);
    }
    void Relabel(const QString& operation) {
        if (!form_)
            return;
        form_->Label1->setText(operation);
        form_->repaint();
    }

private:
    TInfoForm* form_;
    std::unique_ptr<TProgressScope> scope_;
};

bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// The files a command could not read, reported together once it has added all the others: one
// message, each file with its reason.
void ReportUnreadFiles(const std::vector<std::string>& reasons) {
    if (reasons.empty())
        return;
    if (reasons.size() == 1)
        throw Error(reasons.front());
    std::string message = std::to_string(reasons.size()) + " files could not be read:";
    for (const std::string& reason : reasons)
        message += "\n" + reason;
    throw Error(message);
}

}  // namespace

void TMainForm::AddImagesFromDialog() {
    ToolsPanelMouseEnter();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!SaveDialogForm)
        return;
    SaveDialogForm->SetUpOpenMode();
    const int result = SaveDialogForm->exec();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (result != 6 || SaveDialogForm->ChosenImagePath.isEmpty())
        return;
    std::vector<std::string> paths;
    for (const QString& path : SaveDialogForm->SelectedPaths())
        paths.push_back(path.toStdString());
    AddImageFiles(paths);
}

void TMainForm::AddImageFiles(const std::vector<std::string>& paths) {
    SetStatus(pn_NameNotebook, QString());
    TAddProgress progress(InfoForm, QStringLiteral("Add Image(s)"), static_cast<int>(paths.size()));
    const int firstAdded = Images->Count();
    std::vector<std::string> failures;
    for (size_t i = 0; i < paths.size(); ++i) {
        progress.Step(static_cast<int>(i));
        try {
            AppendImageFile(paths[i]);
        } catch (...) {
            failures.push_back(DescribeException(std::current_exception()));
        }
    }
    CompleteAddedImages(firstAdded);
    FinishAdding();
    ReportUnreadFiles(failures);
}

void TMainForm::FormDropFiles(const std::vector<std::string>& paths) {
    TAddProgress progress(InfoForm, QStringLiteral("Processing..."),
                          static_cast<int>(paths.size()));
    const int firstAdded = Images->Count();
    std::vector<std::string> failures;
    for (size_t i = 0; i < paths.size(); ++i) {
        progress.Step(static_cast<int>(i));
        const std::string& path = paths[i];
        const DroppedFileKind kind = ClassifyDroppedFile(path);
        if (kind == DroppedFileKind::Notebook) {
            // The images dropped before the notebook are finished first, so that they stand
            // complete when the notebook cannot be opened. The notebook replaces everything
            // once it has been read whole (one that fails leaves the strip as it was); files
            // later in the drop are not looked at.
            if (Images->Count() > firstAdded) {
                CompleteAddedImages(firstAdded);
                FinishAdding();
            }
            try {
                OpenNotebook(path);
            } catch (...) {
                failures.push_back(DescribeException(std::current_exception()));
            }
            ReportUnreadFiles(failures);
            return;
        }
        progress.Relabel(QStringLiteral("Add Image(s)"));
        // A folder is skipped whatever its name says.
        if (kind != DroppedFileKind::Image || IsFolder(path))
            continue;
        try {
            AppendImageFile(path);
        } catch (...) {
            failures.push_back(DescribeException(std::current_exception()));
        }
    }
    if (Images->Count() > 0)
        CompleteAddedImages(firstAdded);
    FinishAdding();
    ReportUnreadFiles(failures);
}

void TMainForm::PasteFromClipboard() {
    ToolsPanelMouseEnter();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return;
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return;
    PasteImage(image);
}

void TMainForm::PasteImage(const QImage& image) {
    ThumbView1->DeselectAll();
    ThumbView2->DeselectAll();
    WithFreshExifRecord(image, [&](const TImageParams& params) {
        const int index = Images->AppendPixels(image, params, QStringLiteral("Clipboard"));
        // The strip shows the EXIF thumbnail, as it does for every completed image.
        Images->SetThumbnail(index, QImageFromBitmap(*params.ExifThumbnail));
    });
    Images->NumberFrames();
    FinishAdding();
}

// Every picture of the file goes into both views, named after the file, with an empty note.
// The file is decoded before anything is appended, so a file that fails adds nothing.
void TMainForm::AppendImageFile(const std::string& path) {
    std::vector<TPreparedImage> pictures =
        LoadImageFileForStore(path, ThumbView1->Layout().thumbWidth, ImageCache);
    const QString name = QString::fromStdString(FileNameOf(path));
    ThumbView1->DeselectAll();
    ThumbView2->DeselectAll();
    for (TPreparedImage& picture : pictures)
        Images->AppendCopy(std::move(picture.Copy), std::move(picture.Decode), picture.Size,
                           picture.Thumbnail, *picture.Params, name);
}

// An image without an EXIF block gets a reset record with one, its thumbnail made from the
// strip's thumbnail, which the strip then shows. Only the images this command added are looked
// at: an earlier image whose EXIF was cleared keeps its IPTC and XMP data.
void TMainForm::CompleteAddedImages(int firstAdded) {
    for (int i = std::max(firstAdded, 0); i < Images->Count(); ++i) {
        if (Images->Params(i).HasExif)
            continue;
        WithFreshExifRecord(Images->Thumbnail(i), [&](const TImageParams& params) {
            Images->SetThumbnail(i, QImageFromBitmap(*params.ExifThumbnail));
            Images->SetParams(i, params);
        });
    }
    Images->NumberFrames();
}

void TMainForm::FinishAdding() {
    const int count = Images->Count();
    ThumbStripView strip(*ThumbView1);
    if (count > 0) {
        const int last = count - 1;
        Images->Select(last);
        if (!strip.FullyVisible(last))
            ThumbView1->SetViewY(ThumbView1->MaxViewY());
        ThumbView1ImageSelect(last);
    }
    Scroll.RecordAfterLoad(strip);
    ApplyScroll();
    SetStatus(pn_NumImage, QString::fromStdString(ImageCountText(count)));
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// The drop is taken at once and worked on after the desktop's drag has ended, so the program
// the files came from is not held up by a long addition.
void TMainForm::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls())
        return;
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths.push_back(url.isLocalFile() ? url.toLocalFile().toStdString() : std::string());
    event->acceptProposedAction();
    QTimer::singleShot(
        0, this, [this, paths = std::move(paths)] { RunGuarded([&] { FormDropFiles(paths); }); });
}

}  // namespace kn
