#include "codec/JpegRoute.h"

#include <algorithm>

#include "codec/DecodeAdmission.h"
#include "codec/ImageFormat.h"
#include "metadata/ByteSink.h"
#include "metadata/JpegReader.h"
#include "metadata/JpegWriter.h"
#include "metadata/ProgressRecord.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "platform/base/Log.h"
#include "platform/base/UnicodeText.h"
#include "platform/probe/JpegLayout.h"

namespace kn {

TImageBitmap DecodeJpegHere(std::span<const uint8_t> bytes, const std::string& name,
                            TImageParams& params, int32_t scaleEighths, double maxSeconds) {
    params.ResetMetadata();
    TImageBitmap bitmap;
    TProgressRecord progress;
    TJpegReadOptions options;
    // What libjpeg reads of the frame holds the decode to the budget too where the probe found no
    // frame to judge (the pixels are kept at up to four bytes each).
    options.MaxPixels = std::min<int64_t>(
        kMaxImagePixels, static_cast<int64_t>(DecodeBudgetBytes() / kJpegDecodeBytesPerPixel));
    options.MaxSeconds = maxSeconds;
    options.ScaleEighths = scaleEighths;
    const TJpegReadResult result = DecodeJpegStream(bytes, &bitmap, params, progress, options);
    if (result.TimedOut) {
        LogLine(result.Error);
        throw TookTooLong(name);
    }
    if (bitmap.Empty() || (result.Lines == 0 && !result.Error.empty())) {
        // A header that states a picture beyond the cap gets the same message as other formats,
        // one beyond the budget says what it needs.
        if (params.FileWidth > 0 && params.FileHeight > 0) {
            CheckDeclaredSize(params.FileWidth, params.FileHeight, name);
            const int64_t e = scaleEighths >= 1 && scaleEighths <= 8 ? scaleEighths : 8;
            const uint64_t pixels = static_cast<uint64_t>((params.FileWidth * e + 7) / 8) *
                                    static_cast<uint64_t>((params.FileHeight * e + 7) / 8);
            if (pixels > static_cast<uint64_t>(options.MaxPixels))
                throw TooLargeToOpen(name, pixels * kJpegDecodeBytesPerPixel);
        }
        if (!result.Error.empty())
            LogLine(result.Error);
        // libjpeg's words when its memory ran out.
        if (result.Error.find("Insufficient memory") != std::string::npos)
            throw TooLargeToOpen(name, DecodeBudgetBytes(), true);
        throw Error("Cannot load \"" + name + "\" as JPEG: " +
                    (result.Error.empty() ? std::string("it holds no picture")
                                          : UnreadableReason(TImageFormat::Jpeg)));
    }
    // A picture damaged part way keeps the lines decoded before the damage.
    params.FileName = Utf8ToUtf16(name);
    params.FileType = static_cast<int32_t>(TImageFormat::Jpeg);
    return bitmap;
}

std::vector<uint8_t> EncodeJpegImage(const TImageBitmap& bitmap, TImageParams& params,
                                     const std::string& name) {
    std::vector<uint8_t> bytes;
    TVectorSink sink(bytes);
    try {
        SaveJpegToSink(sink, bitmap, params);
    } catch (const Error& e) {
        throw Error("Cannot save \"" + name + "\" as JPEG: " + e.what());
    }
    return bytes;
}

}  // namespace kn
