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
#include "platform/probe/DeclaredPictures.h"

namespace kn {

struct TNotebookJpeg {
    // Bytes of the JPEG data from the start of the file; what follows them stays in the file.
    uint64_t JpegLength = 0;
    // What its frame header declares.
    TDeclaredPicture Frame;
    // A digest of the JPEG data (two checksums of them), by which images with the same bytes
    // are found without holding them.
    uint64_t Digest = 0;
    // The file's metadata; Width and Height are the picture's.
    std::unique_ptr<TImageParams> Params = std::make_unique<TImageParams>();
};

// Looks at a staged image of a notebook, in pieces: its layout, its frame header (checked against
// the pixel cap and against the bytes of JPEG data present) and its metadata; no pixel is decoded
// here. Raises NotebookImageDamaged with a reason for the user ("not a JPEG file", "its picture
// cannot be decoded"; what libjpeg said goes to the log), kn::Error when the file cannot be read.
TNotebookJpeg ReadNotebookJpeg(const std::string& path);

// Whether the first `length` bytes of two open files are the same.
bool SameJpegData(int first, int second, uint64_t length);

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
