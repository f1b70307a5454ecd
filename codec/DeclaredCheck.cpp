/*
 * Refuses a file from the pictures its headers declare and states the bytes and pixels its decode
 * will need. The headers are probed by format. Then come the per-picture pixel cap and, for an
 * all-pictures request, the summed pixel limit. Next is whether the file's bytes can hold what is
 * declared, and last the needed bytes against the decode budget. Because of this order, a picture
 * that is too large is reported before any damage or budget refusal.
 */
#include "codec/DeclaredCheck.h"

#include <algorithm>
#include <climits>

#include "codec/DecodeMemory.h"
#include "codec/PixelCap.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "platform/probe/DeclaredPictures.h"

namespace kn {
namespace {

// Metafiles and Unknown have no probe here and yield no pictures, so the pixel loops below add
// nothing for them.
TDeclaredPictures Probe(std::span<const uint8_t> bytes, TImageFormat format) {
    switch (format) {
        case TImageFormat::Bmp:
            return ProbeBmp(bytes);
        case TImageFormat::Png:
            return ProbePng(bytes);
        case TImageFormat::Gif:
            return ProbeGif(bytes);
        case TImageFormat::Ico:
            return ProbeIco(bytes);
        case TImageFormat::Tiff:
            return ProbeTiff(bytes);
        case TImageFormat::Psd:
            return ProbePsd(bytes);
        case TImageFormat::Tga:
            return ProbeTga(bytes);
        case TImageFormat::Pcx:
            return ProbePcx(bytes);
        case TImageFormat::Jpeg:
            return ProbeJpeg(bytes);
        case TImageFormat::Jpeg2000:
            return ProbeJpeg2000(bytes);
        case TImageFormat::Wmf:
        case TImageFormat::Emf:
        case TImageFormat::Unknown:
            break;
    }
    return {};
}

// A size the decoder will refuse itself (no pixels) is left to it.
void CheckCap(const TDeclaredPicture& picture, const std::string& name) {
    if (picture.Width > 0 && picture.Height > 0) {
        // Sides are clamped to INT32_MAX before the signed cast, so a huge uint64_t side reaches
        // CheckDeclaredSize as a large positive value instead of wrapping.
        CheckDeclaredSize(static_cast<int64_t>(std::min<uint64_t>(picture.Width, INT32_MAX)),
                          static_cast<int64_t>(std::min<uint64_t>(picture.Height, INT32_MAX)),
                          name);
    }
}

}  // namespace

TDecodeNeed CheckDeclaredPictures(std::span<const uint8_t> bytes, TImageFormat format,
                                  const std::string& name, const TDecodeRequest& request) {
    const TDeclaredPictures pictures = Probe(bytes, format);
    // With All, every probed picture is capped and summed, and SaturatingMul keeps each product
    // from wrapping: three pictures of 10000 x 10000 give a total of 300000000, which is compared
    // with MaxTotalPixels.
    if (request.All) {
        uint64_t total = 0;
        for (const TDeclaredPicture& picture : pictures) {
            CheckCap(picture, name);
            total += SaturatingMul(picture.Width, picture.Height);
        }
        if (total > static_cast<uint64_t>(request.MaxTotalPixels)) {
            throw Error("Cannot load \"" + name + "\": its pictures together are too large (" +
                        std::to_string(pictures.size()) + " pictures of " + std::to_string(total) +
                        " pixels; at most " + std::to_string(request.MaxTotalPixels) +
                        " pixels are loaded)");
        }
    } else if (request.Index >= 0 && static_cast<size_t>(request.Index) < pictures.size()) {
        // Only the asked picture is capped, and an index outside the probed list is not refused
        // here.
        CheckCap(pictures[static_cast<size_t>(request.Index)], name);
    }
    if (const auto problem = DeclaredBytesProblem(pictures, bytes.size())) {
        throw Error("Cannot load \"" + name + "\": the file is damaged (" + *problem + ")");
    }
    TDecodeNeed need;
    need.Bytes = DecodeNeedBytes(pictures, format, request);
    CheckDecodeBudget(name, need.Bytes);
    for (const TDeclaredPicture& picture : pictures) {
        const uint64_t pixels = SaturatingMul(picture.Width, picture.Height);
        // Pixels are summed over every declared picture, not only the requested ones, and stick at
        // UINT64_MAX instead of wrapping.
        need.Pixels = need.Pixels > UINT64_MAX - pixels ? UINT64_MAX : need.Pixels + pixels;
    }
    return need;
}

}  // namespace kn
