#pragma once

// Our TIFF pixel codec: the image entries and uncompressed strips of one directory, for the
// engine's directory writer.

#include "metadata/ImageParams.h"
#include "metadata/MemoryStream.h"
#include "metadata/ProgressRecord.h"
#include "metadata/TiffWriter.h"
#include "platform/bitmap/ImageBitmap.h"

namespace kn {

// Chunky RGB (8 bits a sample) or RGBA with unassociated alpha, in strips of about 64 KiB,
// written at the stream's next even position.
void WriteTiffStrips(TTiffEntryList& list, TMemoryStream& stream, const TImageBitmap& image,
                     const TImageParams& params, TProgressRecord& progress);

}  // namespace kn
