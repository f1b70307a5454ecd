#include "widgets/ImagePixels.h"

#include <string>

#include "platform/base/Error.h"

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
                              TDecodeFunction decode, const QImage& decoded) {
    if (!source || !decode)
        throw Error("An encoded image without its source or decoder cannot be stored");
    Image& added = images_[key];
    added = Image();
    added.thumbnail = thumbnail;
    added.size = size;
    added.source = std::move(source);
    added.decode = std::move(decode);
    decoded_.remove(key);
    if (!decoded.isNull()) {
        added.full = decoded;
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
    KeepDecoded(key);
    return image.full;
}

void TImagePixels::KeepDecoded(Key key) const {
    decoded_.remove(key);
    decoded_.push_front(key);
    while (decoded_.size() > 1 && DecodedBytes() > decodeBudget_) {
        images_.at(decoded_.back()).full = QImage();
        decoded_.pop_back();
    }
}

qint64 TImagePixels::DecodedBytes() const {
    qint64 bytes = 0;
    for (Key key : decoded_)
        bytes += images_.at(key).full.sizeInBytes();
    return bytes;
}

}  // namespace kn
