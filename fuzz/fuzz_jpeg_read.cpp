// JPEG reading of any bytes: the params-only read and a full decode under a small pixel cap
// never read out of bounds, leak or take more than their share of memory, and the record they
// fill can be saved again (or the save refuses with kn::Error), also as a notebook saves it:
// the scan kept, the metadata unchanged or with one field edited; telling an unchanged record
// from an edited one walks the same bytes safely and never takes an edited EXIF field for none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "metadata/JpegMetadataUnchanged.h"
#include "metadata/JpegReader.h"
#include "metadata/JpegWriter.h"
#include "platform/base/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    {
        kn::TImageParams params;
        kn::TProgressRecord progress;
        kn::TJpegReadOptions options;
        options.ParamsOnly = true;
        kn::DecodeJpegStream(bytes, nullptr, params, progress, options);
        for (int edit = 0; edit < 2; ++edit) {
            kn::TImageParams copy;
            copy.CopyAllFrom(params);
            if (edit == 1) {
                copy.Make = "Kelvo edited make";
            }
            if (kn::JpegMetadataUnchanged(copy, bytes) && edit == 1 && copy.HasExif &&
                params.Make != copy.Make) {
                std::abort();
            }
            std::vector<uint8_t> out;
            kn::TVectorSink sink(out);
            try {
                kn::RewriteJpegSegments(bytes, copy, sink);
            } catch (const kn::Error&) {
                // No JPEG image, or a segment too long.
            }
        }
    }

    kn::TImageParams params;
    kn::TProgressRecord progress;
    kn::TImageBitmap bitmap;
    kn::TJpegReadOptions options;
    options.MaxPixels = 1 << 18;
    // The first byte picks the scale and the thumbnail mode, so both paths are explored.
    if (size > 0) {
        params.JpegScale = data[0] % 5;
        params.Width = 16;
        params.Height = 16;
        params.SetLoadEmbeddedThumbnail((data[0] & 0x80) != 0);
        params.JpegAutoOrientation = (data[0] & 0x40) != 0;
        // Scales in eighths, the preview's, now and then in place of the record's.
        if ((data[0] & 0x38) != 0)
            options.ScaleEighths = (data[0] >> 3) & 7;
    }
    kn::DecodeJpegStream(bytes, &bitmap, params, progress, options);
    if (!bitmap.Empty()) {
        std::vector<uint8_t> out;
        kn::TVectorSink sink(out);
        try {
            kn::SaveJpegToSink(sink, bitmap, params);
        } catch (const kn::Error&) {
            // A segment too long for JPEG is refused, never written cut.
        }
    }
    return 0;
}
