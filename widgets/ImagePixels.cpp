#include "widgets/ImagePixels.h"

#include <string>

#include "platform/base/Error.h"
#include "widgets/logic/ReducedScale.h"

namespace kn {

void TImagePixels::AddPixels(Key key, const QImage& image, const QImage& thumbnail) {
    Image& added = images_[key];
    added = Image();
    added.thumbnail = thumbnail;
    added.size = image.size();
    added.full = image;
    decoded_.remove(key);
}

void TImagePixels::AddEncoded(Key key, const QImage& thumbnail, QSize size, TReadBytes source,
                              TDecodeFunction decode, const QImage& decoded,
                              TReducedDecodeFunction reduced) {
    if (!source || !decode)
        throw Error("An encoded image without its source or decoder cannot be stored");
    Image& added = images_[key];
    added = Image();
    added.thumbnail = thumbnail;
    added.size = size;
    added.source = std::move(source);
    added.decode = std::move(decode);
    added.reduced = std::move(reduced);
    decoded_.remove(key);
    if (!decoded.isNull()) {
        if (decoded.size() == size)
            added.full = decoded;
        else
            added.standIn = decoded;
        KeepDecoded(key);
    }
}

void TImagePixels::Remove(Key key) {
    decoded_.remove(key);
    images_.erase(key);
}

void TImagePixels::Clear() {
    decoded_.clear();
    images_.clear();
}

TImagePixels::Image& TImagePixels::At(Key key) const {
    const auto found = images_.find(key);
    // Every accessor goes through here, so an unknown key throws rather than adding an empty
    // record as images_[key] would.
    if (found == images_.end())
        throw Error("No image " + std::to_string(key) + " is kept");
    return found->second;
}

QImage TImagePixels::Thumbnail(Key key) const {
    return At(key).thumbnail;
}

void TImagePixels::SetThumbnail(Key key, const QImage& thumbnail) {
    At(key).thumbnail = thumbnail;
}

QSize TImagePixels::Size(Key key) const {
    return At(key).size;
}

QImage TImagePixels::Full(Key key) const {
    Image& image = At(key);
    if (!image.decode)
        return image.full;
    decoded_.remove(key);
    if (image.full.isNull())
        image.full = image.decode(image.source());
    if (image.full.isNull())
        throw Error("The stored image could not be decoded");
    image.standIn = QImage();  // the full pixels serve every view now
    KeepDecoded(key);
    return image.full;
}

QImage TImagePixels::Preview(Key key, QSize box) const {
    Image& image = At(key);
    // Full pixels at hand, or an image given as pixels, serve every box.
    if (!image.decode || !image.full.isNull())
        return Full(key);
    const int64_t width = image.size.width();
    const int64_t height = image.size.height();
    if (!image.standIn.isNull() && StandInCovers(image.standIn.width(), image.standIn.height(),
                                                 width, height, box.width(), box.height())) {
        KeepDecoded(key);
        return image.standIn;
    }
    if (!image.reduced)
        return Full(key);
    const int eighths = ReducedScaleEighths(width, height, box.width(), box.height());
    if (eighths >= 8)
        return Full(key);
    decoded_.remove(key);
    image.standIn = image.reduced(image.source(), eighths);
    if (image.standIn.isNull())
        throw Error("The stored image could not be decoded");
    KeepDecoded(key);
    return image.standIn;
}

bool TImagePixels::HoldsFull(Key key) const {
    return !At(key).full.isNull();
}

qint64 TImagePixels::DecodedBytesOf(const Image& image) {
    return image.full.sizeInBytes() + image.standIn.sizeInBytes();
}

void TImagePixels::KeepDecoded(Key key) const {
    decoded_.remove(key);
    decoded_.push_front(key);
    // Stopping at one entry keeps the key just used even when it alone exceeds the budget: with
    // the 512 MiB default, a 600 MiB image stays and every other decoded image is dropped.
    while (decoded_.size() > 1 && DecodedBytes() > decodeBudget_) {
        Image& dropped = images_.at(decoded_.back());
        dropped.full = QImage();
        dropped.standIn = QImage();
        decoded_.pop_back();
    }
}

qint64 TImagePixels::DecodedBytes() const {
    qint64 bytes = 0;
    // Summed anew on each call, so each pass of KeepDecoded's loop walks the whole list.
    for (Key key : decoded_)
        bytes += DecodedBytesOf(images_.at(key));
    return bytes;
}

}  // namespace kn
