#pragma once

// Loading and saving images of every format of the programs, by file name or stream. The codec
// is chosen by the file name's extension (or the format the caller names for a stream), never by
// the content: JPEG through the metadata engine; BMP, PNG, GIF, icon and TIFF pixels through Qt;
// PSD, PCX, TGA, JPEG 2000 and WMF reading and GIF, TGA and PCX writing through Magick++; EMF
// through libemf2svg and QtSvg; TIFF files written by the engine's directory writer around our
// own pixel strips.
//
// Every load fills the picture's parameter record: its metadata is reset first, then the codec
// settings, size, resolution (the process-wide default when the file states none) and, for JPEG
// and TIFF, the metadata. Every save takes the record's codec settings and writes through a
// temporary file beside the target that replaces it only when the whole file is written.
//
// Failures raise kn::Error with a message that names the file.

#include <QIODevice>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "codec/ImageFormat.h"
#include "metadata/ImageParams.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// One picture of a file with its own parameter record (which has no owner).
struct TLoadedImage {
    TImageBitmap Bitmap;
    std::unique_ptr<TImageParams> Params;
};

// The picture at the record's load index (ImageIndex, normally 0) of a file.
TImageBitmap LoadImageFile(const std::string& path, TImageParams& params);
// The same from bytes in memory or a stream read to its end; `name` names them in errors and
// becomes the record's FileName.
TImageBitmap LoadImageBytes(std::span<const uint8_t> bytes, TImageFormat format,
                            const std::string& name, TImageParams& params);
// A JPEG's picture at `eighths` eighths of its size (1 to 8, each side rounded up), through
// libjpeg's scaled decoding, which spares decoding the pixels a smaller picture does not show.
TImageBitmap LoadJpegBytesAtEighths(std::span<const uint8_t> bytes, const std::string& name,
                                    int32_t eighths, TImageParams& params);
TImageBitmap LoadImageStream(QIODevice& device, TImageFormat format, const std::string& name,
                             TImageParams& params);

// Every picture of a file: the frames of a GIF, the sizes of an icon, the pages of a TIFF; one
// picture for the other formats.
std::vector<TLoadedImage> LoadAllImagesFile(const std::string& path);
std::vector<TLoadedImage> LoadAllImagesBytes(std::span<const uint8_t> bytes, TImageFormat format,
                                             const std::string& name);

// The encoded file, with the record's codec settings. Raises kn::Error for a format that is read
// only and for an empty picture.
std::vector<uint8_t> EncodeImage(const TImageBitmap& bitmap, TImageFormat format,
                                 TImageParams& params, const std::string& name);

// Saves in the format of the path's extension. The old file stays byte for byte as it was when
// anything fails.
void SaveImageFile(const std::string& path, const TImageBitmap& bitmap, TImageParams& params);
// Writes the encoded file into the device; a device that takes fewer bytes raises.
void SaveImageStream(QIODevice& device, TImageFormat format, const TImageBitmap& bitmap,
                     TImageParams& params, const std::string& name);

// The whole content of an image file, refused with "Cannot load \"<path>\": the file is too
// large" above 2 GiB. Raises kn::Error naming the file.
std::vector<uint8_t> ReadImageFile(const std::string& path);
// The content of the open image file `fd` from its current offset to its end, refused as above;
// `path` names it in errors. Raises kn::Error naming the file.
std::vector<uint8_t> ReadOpenImageFile(int fd, const std::string& path);

}  // namespace kn
