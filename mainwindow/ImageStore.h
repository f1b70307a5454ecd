#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "notebook/NotebookModel.h"
#include "widgets/ImagePixels.h"
#include "widgets/ThumbView.h"

namespace kn {

// The window's side of the notebook: what is drawn of each of its images (the thumbnail, the
// full pixels decoded on demand, the top caption), kept by the images' identities, and the two
// views that show them, the visible strip and the hidden full-image view. Both views show the
// notebook's images through here, so image i is the same image, with the same one record, in
// the notebook and in both views; the views are told of every change of the notebook.
class TImageStore : public IThumbSource, private INotebookObserver {
public:
    TImageStore(TNotebookModel& notebook, TThumbView& strip, TThumbView& full);
    ~TImageStore() override;
    TImageStore(const TImageStore&) = delete;
    TImageStore& operator=(const TImageStore&) = delete;

    TNotebookModel& Notebook() const { return notebook_; }
    int Count() const { return notebook_.Count(); }
    // Whether what is drawn is kept for exactly the notebook's images.
    bool InStep() const;

    // Appends an image from its encoded file bytes: the full pixels are decoded through
    // `decode` only when they are asked for. `thumbnail` is what the strip shows (at most
    // 120 x 120), `size` the full image's size. The caption is `name`, the note empty.
    int AppendEncoded(const QByteArray& encoded, TDecodeFunction decode, QSize size,
                      const QImage& thumbnail, const TImageParams& params, const QString& name);
    // The same with the encoded bytes in a private copy of the file the image was added from;
    // `decoded`, when given, is what `decode` made of them already, or (smaller than `size`) a
    // stand-in for the preview that `reduced` made. `reduced`, when given, decodes the stand-ins
    // PreviewImage shows.
    int AppendCopy(std::shared_ptr<const TCachedImageFile> copy, TDecodeFunction decode, QSize size,
                   const QImage& thumbnail, const TImageParams& params, const QString& name,
                   const QImage& decoded = QImage(), TReducedDecodeFunction reduced = {});
    // The same with the encoded image in a file of the image cache whose first `imageLength`
    // bytes are the image: only they are read to decode it, and a save copies the whole file in
    // pieces (bytes behind the image stay on disk).
    int AppendFromFile(std::shared_ptr<TCachedImageFile> file, uint64_t imageLength,
                       TDecodeFunction decode, QSize size, const QImage& thumbnail,
                       const TImageParams& params, const QString& name);
    // Appends an image from its pixels; the thumbnail is reduced from them.
    int AppendPixels(const QImage& image, const TImageParams& params, const QString& name);

    // The strip's stored thumbnail, and setting it (reduced to the strip's size).
    QImage Thumbnail(int index) const;
    void SetThumbnail(int index, const QImage& image);

    // The full image, decoded now when it is not at hand.
    QImage FullImage(int index) const override;
    // What a preview of `box` shows of the image fitted: a stand-in decoded at a reduced scale
    // that is not below the fitted size, where the image's format has one and its full pixels
    // are not at hand already; else the full image. Whatever writes, prints or copies pixels
    // takes FullImage instead.
    QImage PreviewImage(int index, QSize box) const;
    // Hands out the image's full pixels, decoded when asked for; it names the image by its
    // identity, so it keeps to it when images move, and raises kn::Error once it is removed.
    std::function<QImage()> FullImageSource(int index) const;
    // Whether the image's full pixels are decoded and kept.
    bool HoldsFullImage(int index) const;
    QSize ImageSize(int index) const;
    // The file bytes the image came from, unchanged; empty for an image that came as pixels.
    QByteArray Encoded(int index) const;
    // The cached file of an image appended from a notebook's file, else null.
    std::shared_ptr<const TCachedImageFile> EncodedFile(int index) const;

    QString Name(int index) const;
    void SetName(int index, const QString& name);

    // The image's one record; it changes through the notebook, which tells what shows it.
    const TImageParams& Params(int index) const { return notebook_.Params(index); }
    void SetParams(int index, const TImageParams& source) { notebook_.SetParams(index, source); }
    void EditParams(int index, const std::function<void(TImageParams&)>& edit) {
        notebook_.EditParams(index, edit);
    }

    // The selection of both views (no selection event); -1 when nothing is selected.
    int Selected() const { return strip_.SelectedImage(); }
    void Select(int index);
    // Neither view keeps a selection.
    void Deselect();

    // Removes image `index` with its note; both views then select the image that followed it,
    // or the new last one. False when `index` names no image.
    bool Remove(int index);
    void Clear();
    // Moves the image at `from` so that it ends at `to` (at the end when `to` is the count or
    // more), with its note, and selects it there. Returns its new index, or -1 when `from`
    // names no image.
    int Move(int from, int to);

    // The top captions: "Frame 1", "Frame 2", ... as NumberFrames writes them.
    void SetTopText(int index, const QString& text);
    void NumberFrames();

    // What both views show.
    int ThumbCount() const override { return Count(); }
    QImage ThumbImage(int index) const override { return Thumbnail(index); }
    QSize FullSize(int index) const override { return ImageSize(index); }
    const TImageParams& Record(int index) const override { return Params(index); }
    QString TopCaption(int index) const override;
    QString BottomCaption(int index) const override { return Name(index); }

private:
    // The notebook's changes, passed on to the views and the caches.
    void ImageAppended(int index) override;
    void ImageRemoved(int index, TImageId id) override;
    void ImageMoved(int from, int to) override;
    void ImagesCleared() override;
    void ImageChanged(int index, TImageChange what) override;

    // Appends the image to the notebook once what is drawn of it is kept under its identity.
    int Append(TEncodedSource source, const TImageParams& params, const QString& name);

    TNotebookModel& notebook_;
    TThumbView& strip_;
    TThumbView& full_;
    TImagePixels pixels_;
    std::unordered_map<TImageId, QString> topTexts_;
};

}  // namespace kn
