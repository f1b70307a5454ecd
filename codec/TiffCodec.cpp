/*
 * Bridges TIFF to the engine's TIFF reader and writer over in-memory streams. Reading runs the
 * decoder in parameters-only mode for the chosen directory. Writing hands the engine
 * WriteTiffStrips as its pixel writer and turns an abort into an error.
 */
#include "codec/TiffCodec.h"

#include "codec/TiffStrips.h"
#include "metadata/MemoryStream.h"
#include "metadata/ProgressRecord.h"
#include "metadata/TiffDecoder.h"
#include "metadata/TiffWriter.h"
#include "platform/base/Error.h"

namespace kn {

void ReadTiffMetadata(std::span<const uint8_t> bytes, TImageParams& params, int32_t index) {
    TMemoryStream stream(bytes);
    int imageCount = 0;
    TProgressRecord progress;
    // The directory to read is passed through the record, and is set before the decoder runs.
    params.SetLoadIndex(index);
    DecodeTiffStream(nullptr, stream, imageCount, params, progress,
                     {.ParamsOnly = true, .NoAlpha = true});
}

std::vector<uint8_t> EncodeTiffImage(const TImageBitmap& bitmap, TImageParams& params,
                                     const std::string& name) {
    TMemoryStream stream;
    TProgressRecord progress;
    EncodeTiffStream(stream, &bitmap, params, progress, {.ImageWriter = &WriteTiffStrips});
    // WriteTiffStrips sets Aborting when a strip would lie past 4 GiB.
    if (progress.Aborting) {
        throw Error("Cannot save \"" + name +
                    "\" as TIFF: the picture or its metadata is too large");
    }
    return stream.Vector();
}

}  // namespace kn
