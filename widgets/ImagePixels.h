#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>

namespace kn {

// Turns an image's encoded bytes back into pixels; throws kn::Error when it cannot.
using TDecodeFunction = std::function<QImage(const QByteArray& encoded)>;
// Hands out an image's encoded bytes kept elsewhere (a private copy on disk); throws kn::Error
// when they cannot be read.
using TReadBytes = std::function<QByteArray()>;
// Turns an image's encoded bytes into pixels at a reduced scale, `eighths` eighths of the full
// size (1 to 7, each side rounded up), upright as the full decode would give them; throws
// kn::Error when it cannot.
using TReducedDecodeFunction = std::function<QImage(const QByteArray& encoded, int eighths)>;

// What is drawn of images that are kept elsewhere, each known by a key of its owner's: its
// thumbnail, its size, and its full pixels. An image given as pixels keeps them; the full
// pixels of an encoded image are decoded when first asked for and kept within a memory budget:
// past it, the least recently used decoded images are dropped and decoded again when they are
// next asked for. An image whose format decodes at reduced scales can also be shown from a
// stand-in decoded at the scale a view needs; an image keeps its stand-in or its full pixels,
// never both: once the full pixels are decoded, the stand-in is dropped.
class TImagePixels {
public:
    using Key = uint64_t;

    TImagePixels() = default;
    TImagePixels(const TImagePixels&) = delete;
    TImagePixels& operator=(const TImagePixels&) = delete;

    // An image given as pixels, with the thumbnail made of them.
    void AddPixels(Key key, const QImage& image, const QImage& thumbnail);
    // An encoded image whose thumbnail and size are known already: its bytes are fetched from
    // `source` and turned into pixels through `decode` when the full pixels are asked for.
    // `decoded`, when given, holds the full pixels `decode` made of the same bytes already: they
    // are kept as if decoded here (within the budget, dropped and decoded again like any other);
    // when smaller than `size`, they are a stand-in that `reduced` made. `reduced`, when given,
    // decodes stand-ins for Preview. Raises kn::Error, adding nothing, without a source or
    // decoder.
    void AddEncoded(Key key, const QImage& thumbnail, QSize size, TReadBytes source,
                    TDecodeFunction decode, const QImage& decoded = QImage(),
                    TReducedDecodeFunction reduced = {});
    void Remove(Key key);
    void Clear();
    int Count() const { return static_cast<int>(images_.size()); }
    bool Contains(Key key) const { return images_.count(key) != 0; }

    // Raise kn::Error for a key that names no image.
    QImage Thumbnail(Key key) const;
    void SetThumbnail(Key key, const QImage& thumbnail);
    QSize Size(Key key) const;
    // The full image, decoded now when it is not at hand. Raises kn::Error when it cannot be.
    QImage Full(Key key) const;
    // What a view of `box` shows fitted: the full pixels when they are at hand or no reduced
    // scale serves the box, else a stand-in at least as large as the fitted picture (the one
    // kept, or one decoded now at the smallest scale that serves). Raises kn::Error when it
    // cannot be decoded.
    QImage Preview(Key key, QSize box) const;
    // Whether the full pixels are decoded and kept (for images given as pixels, always).
    bool HoldsFull(Key key) const;

    // Bytes of decoded full images that are kept at most (the one asked for last always is).
    void SetDecodeBudget(qint64 bytes) { decodeBudget_ = bytes; }
    qint64 DecodedBytes() const;

private:
    struct Image {
        QImage thumbnail;
        QSize size;
        TReadBytes source;
        TDecodeFunction decode;
        QImage full;  // given, or decoded on demand
        TReducedDecodeFunction reduced;
        QImage standIn;  // decoded at a reduced scale for a view, while `full` is not
    };
    Image& At(Key key) const;
    // The bytes of the pixels decoded for the image, full or stand-in.
    static qint64 DecodedBytesOf(const Image& image);
    // Counts the image's decoded pixels as the latest used and drops the least recently used
    // others past the budget.
    void KeepDecoded(Key key) const;

    mutable std::unordered_map<Key, Image> images_;
    qint64 decodeBudget_ = qint64{512} << 20;
    mutable std::list<Key> decoded_;  // images decoded from their bytes, latest first
};

}  // namespace kn
