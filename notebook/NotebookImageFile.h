#pragma once

// The JPEG files of a notebook, read and written in pieces: neither the picture's coded data nor
// the bytes some files carry after it (camera trailers) are ever held whole, and those trailing
// bytes are never decoded but are kept when the image is saved again.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "metadata/ByteSink.h"
#include "metadata/ImageParams.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

struct TNotebookJpeg {
    // Bytes of the JPEG data from the start of the file; what follows them stays in the file.
    uint64_t JpegLength = 0;
    // The picture fitted into the thumbnail box, decoded at libjpeg's reduced scale.
    TImageBitmap Thumbnail;
    // The file's metadata; Width and Height are the picture's.
    std::unique_ptr<TImageParams> Params = std::make_unique<TImageParams>();
};

// Looks at a staged image of a notebook. Its frame header is checked against the pixel cap and
// against the bytes of JPEG data present before anything is decoded. Raises NotebookImageDamaged
// with a reason for the user ("not a JPEG file", "its picture cannot be decoded"; what libjpeg
// said goes to the log), kn::Error when the file cannot be read.
TNotebookJpeg ReadNotebookJpeg(const std::string& path, int thumbnailBox);

// Writes the JPEG file `source` to `target` with the record's metadata segments: the segments up
// to its first scan are rebuilt, the coded data and whatever follows it are copied as they are,
// in pieces. Through a temporary file beside target, renamed over it at the end. Raises kn::Error.
void RewriteJpegFileFrom(const std::string& source, const std::string& target,
                         TImageParams& params);
// The same into a sink; `target` names the file being written in errors.
void RewriteJpegFileInto(const std::string& source, TByteSink& sink, const std::string& target,
                         TImageParams& params);

// How an image that came as a JPEG file and whose pixels were never changed is written by the
// saves that copy JPEG data (a notebook, an executable, Save All Images): while the record's
// metadata is still what was read from the file (JpegMetadataUnchanged), the file's very bytes,
// trailer included, in their order; else rewritten with the record's segments as above.
// `target` names the file being written in errors. Raise kn::Error.
void WriteJpegFileInto(const std::string& source, TByteSink& sink, const std::string& target,
                       TImageParams& params);
// The same for JPEG data held in memory.
void WriteJpegBytesInto(std::span<const uint8_t> jpeg, TByteSink& sink, const std::string& target,
                        TImageParams& params);

}  // namespace kn
