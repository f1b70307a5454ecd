/*
 * Keeps the pixel data and top captions of the notebook's images beside the notebook model, keyed
 * by each image's identity, and serves as the source of both thumbnail views. Each Append method
 * checks its input and registers the pixels under the notebook's next identity before the notebook
 * appends the image. Append then gives the new image a frame caption. The notebook's observer
 * calls drop or clear that data and pass the change on to both views. Reads by index turn the
 * index into an identity through the notebook first.
 */
#include "mainwindow/ImageStore.h"

#include "mainwindow/logic/ImageListEdits.h"
#include "platform/base/Error.h"
#include "widgets/ThumbReduce.h"

namespace kn {
namespace {

QByteArray ToQBytes(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

std::vector<uint8_t> ToBytes(const QByteArray& bytes) {
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                reinterpret_cast<const uint8_t*>(bytes.constData()) + bytes.size());
}

void CheckPrepared(const QImage& thumbnail, QSize size, const QString& name) {
    if (thumbnail.isNull() || size.isEmpty())
        throw Error("The image \"" + name.toStdString() + "\" has no thumbnail or no size");
}

// The decoder's bytes, read from where the notebook keeps them each time they are decoded.
TReadBytes BytesOf(const TEncodedSource& source) {
    // The source is captured by value, so each decode reads the bytes from it again instead of
    // keeping a decoded copy.
    return [source] { return ToQBytes(source.Read()); };
}

}  // namespace

TImageStore::TImageStore(TNotebookModel& notebook, TThumbView& strip, TThumbView& full)
    : notebook_(notebook), strip_(strip), full_(full) {
    notebook_.AddObserver(this);
    strip_.SetSource(this);
    full_.SetSource(this);
}

TImageStore::~TImageStore() {
    strip_.SetSource(nullptr);
    full_.SetSource(nullptr);
    notebook_.RemoveObserver(this);
}

// True only when the pixel store and the caption map hold exactly one entry per notebook image,
// matched by identity.
bool TImageStore::InStep() const {
    if (pixels_.Count() != Count() || topTexts_.size() != static_cast<size_t>(Count()))
        return false;
    for (int i = 0; i < Count(); ++i) {
        if (!pixels_.Contains(notebook_.Id(i)) || !topTexts_.count(notebook_.Id(i)))
            return false;
    }
    return true;
}

int TImageStore::Append(TEncodedSource source, const TImageParams& params, const QString& name) {
    // Keyed by NextId before notebook_.Append runs, so it relies on that append giving exactly
    // this identity; FrameCaption(Count()) numbers the image by the position it is about to take.
    topTexts_[notebook_.NextId()] = QString::fromStdString(FrameCaption(Count()));
    return notebook_.Append(std::move(source), params, name.toStdString());
}

int TImageStore::AppendEncoded(const QByteArray& encoded, TDecodeFunction decode, QSize size,
                               const QImage& thumbnail, const TImageParams& params,
                               const QString& name) {
    CheckPrepared(thumbnail, size, name);
    // An empty byte array is refused, after the thumbnail and size checks.
    if (encoded.isEmpty())
        throw Error("An encoded image without its bytes cannot be stored");
    const TEncodedSource source = TEncodedSource::InMemory(ToBytes(encoded));
    // The pixels go in under NextId before Append, so they are already there when the notebook
    // reports the new image and the views redraw.
    pixels_.AddEncoded(notebook_.NextId(), thumbnail, size, BytesOf(source), std::move(decode));
    return Append(source, params, name);
}

int TImageStore::AppendCopy(std::shared_ptr<const TCachedImageFile> copy, TDecodeFunction decode,
                            QSize size, const QImage& thumbnail, const TImageParams& params,
                            const QString& name, const QImage& decoded,
                            TReducedDecodeFunction reduced) {
    CheckPrepared(thumbnail, size, name);
    const TEncodedSource source = TEncodedSource::CopyOf(std::move(copy));
    pixels_.AddEncoded(notebook_.NextId(), thumbnail, size, BytesOf(source), std::move(decode),
                       decoded, std::move(reduced));
    return Append(source, params, name);
}

int TImageStore::AppendFromFile(std::shared_ptr<TCachedImageFile> file, uint64_t imageLength,
                                TDecodeFunction decode, QSize size, const QImage& thumbnail,
                                const TImageParams& params, const QString& name) {
    // A missing file is refused before the thumbnail and size checks.
    if (!file)
        throw Error("The image \"" + name.toStdString() + "\" has no file");
    CheckPrepared(thumbnail, size, name);
    const TEncodedSource source = TEncodedSource::NotebookImage(std::move(file), imageLength);
    pixels_.AddEncoded(notebook_.NextId(), thumbnail, size, BytesOf(source), std::move(decode));
    return Append(source, params, name);
}

int TImageStore::AppendPixels(const QImage& image, const TImageParams& params,
                              const QString& name) {
    if (image.isNull())
        throw Error("The image \"" + name.toStdString() + "\" has no pixels");
    // The thumbnail is reduced to the strip layout's thumbnail box; the image is appended with a
    // default TEncodedSource.
    pixels_.AddPixels(
        notebook_.NextId(), image,
        ReduceToThumbnail(image, strip_.Layout().thumbWidth, strip_.Layout().thumbHeight));
    return Append(TEncodedSource(), params, name);
}

QImage TImageStore::Thumbnail(int index) const {
    return pixels_.Thumbnail(notebook_.Id(index));
}

void TImageStore::SetThumbnail(int index, const QImage& image) {
    pixels_.SetThumbnail(notebook_.Id(index), ReduceToThumbnail(image, strip_.Layout().thumbWidth,
                                                                strip_.Layout().thumbHeight));
    strip_.ImagesChanged();
}

QImage TImageStore::FullImage(int index) const {
    return pixels_.Full(notebook_.Id(index));
}

QImage TImageStore::PreviewImage(int index, QSize box) const {
    return pixels_.Preview(notebook_.Id(index), box);
}

std::function<QImage()> TImageStore::FullImageSource(int index) const {
    // Captures the identity rather than the index, so the function keeps referring to the same
    // image after moves shift its index; it also captures `this`.
    return [this, id = notebook_.Id(index)] { return pixels_.Full(id); };
}

bool TImageStore::HoldsFullImage(int index) const {
    return pixels_.HoldsFull(notebook_.Id(index));
}

QSize TImageStore::ImageSize(int index) const {
    return pixels_.Size(notebook_.Id(index));
}

QByteArray TImageStore::Encoded(int index) const {
    return ToQBytes(notebook_.Source(index).Read());
}

std::shared_ptr<const TCachedImageFile> TImageStore::EncodedFile(int index) const {
    // An index out of range gives nullptr without reaching the notebook.
    return index >= 0 && index < Count() ? notebook_.Source(index).NotebookFile() : nullptr;
}

QString TImageStore::Name(int index) const {
    return QString::fromStdString(notebook_.Name(index));
}

void TImageStore::SetName(int index, const QString& name) {
    notebook_.SetName(index, name.toStdString());
}

void TImageStore::Select(int index) {
    strip_.SetSelectedImage(index);
    full_.SetSelectedImage(index);
}

void TImageStore::Deselect() {
    strip_.DeselectAll();
    full_.DeselectAll();
}

// After a removal, the selection goes where SelectionAfterRemove places it, and every frame is
// renumbered because the positions of later images shift by one.
bool TImageStore::Remove(int index) {
    if (!notebook_.Remove(index))
        return false;
    Select(SelectionAfterRemove(index, Count()));
    NumberFrames();
    return true;
}

void TImageStore::Clear() {
    notebook_.Clear();
}

int TImageStore::Move(int from, int to) {
    const int at = notebook_.Move(from, to);
    // A negative result means nothing moved, and the selection is left as it was.
    if (at >= 0)
        Select(at);
    return at;
}

QString TImageStore::TopCaption(int index) const {
    const auto found = topTexts_.find(notebook_.Id(index));
    // An image without a caption entry gives an empty string.
    return found != topTexts_.end() ? found->second : QString();
}

void TImageStore::SetTopText(int index, const QString& text) {
    topTexts_[notebook_.Id(index)] = text;
    strip_.ImagesChanged();
}

void TImageStore::NumberFrames() {
    for (int i = 0; i < Count(); ++i)
        topTexts_[notebook_.Id(i)] = QString::fromStdString(FrameCaption(i));
    strip_.ImagesChanged();
}

void TImageStore::ImageAppended(int) {
    strip_.ImagesChanged();
    full_.ImagesChanged();
}

// The notebook passes the removed identity, since the index no longer leads to it; both the pixels
// and the caption are dropped before the views are told.
void TImageStore::ImageRemoved(int index, TImageId id) {
    pixels_.Remove(id);
    topTexts_.erase(id);
    strip_.ImageRemoved(index);
    full_.ImageRemoved(index);
}

void TImageStore::ImageMoved(int, int) {
    strip_.ImagesChanged();
    full_.ImagesChanged();
}

void TImageStore::ImagesCleared() {
    pixels_.Clear();
    topTexts_.clear();
    strip_.ImagesCleared();
    full_.ImagesCleared();
}

void TImageStore::ImageChanged(int, TImageChange what) {
    // Only a name change is redrawn, and only in the strip.
    if (what == TImageChange::Name)
        strip_.ImagesChanged();
}

}  // namespace kn
