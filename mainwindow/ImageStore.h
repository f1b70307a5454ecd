#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/EncodedImageCache.h"
#include "metadata/ImageParams.h"
#include "widgets/ThumbView.h"

namespace kn {

// The notebook's images: the visible strip (thumbnails and captions), the hidden view that holds
// the full images, and the notes, kept in step. Index i names the same image in all three; every
// change of the order or count goes through here, so the counts stay equal and the top captions
// are numbered again from 1. Each image has a parameter record in both views; they are written
// together and stay equal.
class TImageStore {
public:
    TImageStore(TThumbView& strip, TThumbView& full, std::vector<std::string>& notes);

    int Count() const { return strip_.ImageCount(); }
    // Whether the two views and the notes hold the same number of entries.
    bool InStep() const;

    // Appends an image from its encoded file bytes: the full pixels are decoded through
    // `decode` only when they are asked for. `thumbnail` is what the strip shows (at most
    // 120 x 120), `size` the full image's size. The caption is `name`, the note empty.
    int AppendEncoded(const QByteArray& encoded, TDecodeFunction decode, QSize size,
                      const QImage& thumbnail, const TImageParams& params, const QString& name);
    // The same with the encoded bytes kept outside the store (a private copy on disk).
    int AppendFromSource(TEncodedSource source, TDecodeFunction decode, QSize size,
                         const QImage& thumbnail, const TImageParams& params, const QString& name);
    // The same with the encoded image in a file of the image cache whose first `imageLength`
    // bytes are the image: only they are read to decode it, and a save copies the whole file in
    // pieces (bytes behind the image stay on disk).
    int AppendFromFile(std::shared_ptr<TCachedImageFile> file, uint64_t imageLength,
                       TDecodeFunction decode, QSize size, const QImage& thumbnail,
                       const TImageParams& params, const QString& name);
    // Appends an image from its pixels; the thumbnail is reduced from them.
    int AppendPixels(const QImage& image, const TImageParams& params, const QString& name);

    // The strip's stored thumbnail, and setting it (reduced to the strip's size).
    QImage Thumbnail(int index) const { return strip_.Thumbnail(index); }
    void SetThumbnail(int index, const QImage& image) { strip_.SetThumbnail(index, image); }

    // The full image, decoded now when it is not at hand.
    QImage FullImage(int index) const;
    QSize ImageSize(int index) const { return full_.ImageSize(index); }
    // The file bytes the image came from, unchanged; empty for an image that came as pixels.
    QByteArray Encoded(int index) const { return full_.EncodedBytes(index); }
    // The cached file of an image appended from one, else null.
    std::shared_ptr<const TCachedImageFile> EncodedFile(int index) const;

    QString Name(int index) const { return strip_.BottomText(index); }
    void SetName(int index, const QString& name) { strip_.SetBottomText(index, name); }

    // The records of both views; SetParams writes the same values into both.
    TImageParams& StripParams(int index) const { return strip_.Params(index); }
    TImageParams& FullParams(int index) const { return full_.Params(index); }
    void SetParams(int index, const TImageParams& source);

    // The selection of both views (no selection event); -1 when nothing is selected.
    int Selected() const { return strip_.SelectedImage(); }
    void Select(int index);

    // Removes image `index` from both views and its note; both views then select the image that
    // followed it, or the new last one. False when `index` names no image.
    bool Remove(int index);
    void Clear();
    // Moves the image at `from` so that it ends at `to` (at the end when `to` is the count or
    // more), with its note, and selects it there. Returns its new index, or -1 when `from`
    // names no image.
    int Move(int from, int to);

    // "Frame 1", "Frame 2", ... as the top captions.
    void NumberFrames();

private:
    void CopyParams(int index, const TImageParams& source);

    TThumbView& strip_;
    TThumbView& full_;
    std::vector<std::string>& notes_;
    // One per image, in step with the views: the cached file of images appended from one.
    std::vector<std::shared_ptr<const TCachedImageFile>> files_;
};

}  // namespace kn
