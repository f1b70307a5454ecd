#include "mainwindow/ImageStore.h"

#include <algorithm>

#include "mainwindow/logic/ImageListEdits.h"
#include "platform/base/Error.h"
#include "widgets/ThumbReduce.h"

namespace kn {

TImageStore::TImageStore(TThumbView& strip, TThumbView& full, std::vector<std::string>& notes)
    : strip_(strip), full_(full), notes_(notes) {}

bool TImageStore::InStep() const {
    return strip_.ImageCount() == full_.ImageCount() &&
           notes_.size() == static_cast<size_t>(strip_.ImageCount()) &&
           files_.size() == notes_.size();
}

int TImageStore::AppendEncoded(const QByteArray& encoded, TDecodeFunction decode, QSize size,
                               const QImage& thumbnail, const TImageParams& params,
                               const QString& name) {
    if (thumbnail.isNull() || size.isEmpty())
        throw Error("The image \"" + name.toStdString() + "\" has no thumbnail or no size");
    // The full view first: it refuses an image without bytes or decoder before anything changed.
    full_.AppendPrepared(thumbnail, size, encoded, std::move(decode));
    strip_.AppendPrepared(thumbnail, size, QByteArray(), nullptr);
    notes_.emplace_back();
    files_.emplace_back();
    const int index = Count() - 1;
    CopyParams(index, params);
    strip_.SetBottomText(index, name);
    strip_.SetTopText(index, QString::fromStdString(FrameCaption(index)));
    return index;
}

int TImageStore::AppendFromSource(TEncodedSource source, TDecodeFunction decode, QSize size,
                                  const QImage& thumbnail, const TImageParams& params,
                                  const QString& name) {
    if (thumbnail.isNull() || size.isEmpty())
        throw Error("The image \"" + name.toStdString() + "\" has no thumbnail or no size");
    full_.AppendFromSource(thumbnail, size, std::move(source), std::move(decode));
    strip_.AppendPrepared(thumbnail, size, QByteArray(), nullptr);
    notes_.emplace_back();
    files_.emplace_back();
    const int index = Count() - 1;
    CopyParams(index, params);
    strip_.SetBottomText(index, name);
    strip_.SetTopText(index, QString::fromStdString(FrameCaption(index)));
    return index;
}

int TImageStore::AppendFromFile(std::shared_ptr<TCachedImageFile> file, uint64_t imageLength,
                                TDecodeFunction decode, QSize size, const QImage& thumbnail,
                                const TImageParams& params, const QString& name) {
    if (!file)
        throw Error("The image \"" + name.toStdString() + "\" has no file");
    const int index =
        AppendFromSource([file, imageLength] { return file->ReadPrefix(imageLength); },
                         std::move(decode), size, thumbnail, params, name);
    files_[static_cast<size_t>(index)] = std::move(file);
    return index;
}

std::shared_ptr<const TCachedImageFile> TImageStore::EncodedFile(int index) const {
    return index >= 0 && static_cast<size_t>(index) < files_.size()
               ? files_[static_cast<size_t>(index)]
               : nullptr;
}

int TImageStore::AppendPixels(const QImage& image, const TImageParams& params,
                              const QString& name) {
    if (image.isNull())
        throw Error("The image \"" + name.toStdString() + "\" has no pixels");
    const QImage thumbnail =
        ReduceToThumbnail(image, strip_.Layout().thumbWidth, strip_.Layout().thumbHeight);
    full_.AppendImage(image);
    strip_.AppendPrepared(thumbnail, image.size(), QByteArray(), nullptr);
    notes_.emplace_back();
    files_.emplace_back();
    const int index = Count() - 1;
    CopyParams(index, params);
    strip_.SetBottomText(index, name);
    strip_.SetTopText(index, QString::fromStdString(FrameCaption(index)));
    return index;
}

QImage TImageStore::FullImage(int index) const {
    return full_.Bitmap(index);
}

void TImageStore::CopyParams(int index, const TImageParams& source) {
    strip_.Params(index).CopyAllFrom(source);
    full_.Params(index).CopyAllFrom(source);
}

void TImageStore::SetParams(int index, const TImageParams& source) {
    CopyParams(index, source);
}

void TImageStore::Select(int index) {
    strip_.SetSelectedImage(index);
    full_.SetSelectedImage(index);
}

bool TImageStore::Remove(int index) {
    if (index < 0 || index >= Count())
        return false;
    strip_.RemoveImage(index);
    full_.RemoveImage(index);
    RemoveListEntry(notes_, index);
    RemoveListEntry(files_, index);
    Select(SelectionAfterRemove(index, Count()));
    NumberFrames();
    return true;
}

void TImageStore::Clear() {
    strip_.Clear();
    full_.Clear();
    notes_.clear();
    files_.clear();
}

int TImageStore::Move(int from, int to) {
    if (from < 0 || from >= Count())
        return -1;
    const int last = Count() - 1;
    const int at = std::clamp(to, 0, last);
    strip_.MoveImage(from, at);
    full_.MoveImage(from, at);
    MoveListEntry(notes_, from, at);
    MoveListEntry(files_, from, at);
    Select(at);
    return at;
}

void TImageStore::NumberFrames() {
    for (int i = 0; i < Count(); ++i)
        strip_.SetTopText(i, QString::fromStdString(FrameCaption(i)));
}

}  // namespace kn
