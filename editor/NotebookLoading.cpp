// Loading a notebook file into the main window: the loader that both programs share.
#include <QCoreApplication>
#include <span>

#include "dialogs/InfoForm.h"
#include "editor/InfoProgress.h"
#include "editor/MainForm.h"
#include "editor/StripView.h"
#include "editor/logic/StatusTexts.h"
#include "notebook/NotebookOpen.h"
#include "platform/codec/ImageCodec.h"
#include "platform/codec/Thumbnail.h"
#include "platform/qt/BitmapConvert.h"

namespace kn {
namespace {

// Appends one staged image file to the store: its bytes are kept and decoded only when the full
// image is asked for; the strip gets its thumbnail now.
void AppendImageFile(TImageStore& images, const std::string& path, int thumbBox) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    TImageParams params;
    const TImageBitmap thumbnail = LoadThumbnailFile(path, thumbBox, params);
    const TImageFormat format = ImageFormatOfPath(path);
    const std::string name = FileNameOf(path);
    TDecodeFunction decode = [format, name](const QByteArray& encoded) {
        TImageParams scratch;
        const auto* data = reinterpret_cast<const uint8_t*>(encoded.constData());
        return ToQImage(LoadImageBytes(std::span(data, static_cast<size_t>(encoded.size())), format,
                                       name, scratch));
    };
    images.AppendEncoded(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                    static_cast<qsizetype>(bytes.size())),
                         std::move(decode), QSize(params.Width, params.Height), ToQImage(thumbnail),
                         params, QString());
}

void SetStatus(TPanel* panel, const QString& text) {
    panel->SetCaption(text, Qt::AlignLeft | Qt::AlignVCenter, 4);
}

}  // namespace

void TMainForm::LoadNotebookFile(const std::string& path, const std::string& displayName) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::optional<TInfoProgress> progress;
    if (InfoForm)
        progress.emplace(*InfoForm);
    const int thumbBox = ThumbView1->Layout().thumbWidth;
    const NotebookTexts texts = OpenNotebookFile(
        path, displayName,
        [this, thumbBox](int, const std::string& image) {
            AppendImageFile(*Images, image, thumbBox);
        },
        progress ? &*progress : nullptr, StagingFolder);

    ed_Annotation->setText(QString::fromStdString(texts.annotation));
    for (int i = 0; i < Images->Count(); ++i) {
        const auto at = static_cast<size_t>(i);
        Images->SetName(i, QString::fromStdString(at < texts.names.size() ? texts.names[at] : ""));
        NotesList[at] = at < texts.notes.size() ? texts.notes[at] : std::string();
    }
    NumberFrames();
    ThumbView1->repaint();

    const int last = Images->Count() - 1;
    if (last >= 0) {
        Images->Select(last);
        ThumbView1ImageSelect(last);
    }
    // The last image is selected, so the strip stands at its end.
    ThumbView1->SetViewY(ThumbView1->MaxViewY());
    ThumbStripView strip(*ThumbView1);
    Scroll.RecordAfterLoad(strip);
    ApplyScroll();
    SetStatus(pn_NumImage, QString::fromStdString(ImageCountText(Images->Count())));
}

}  // namespace kn
