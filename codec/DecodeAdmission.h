#pragma once

// The one admission step every decode of a file passes before any decoder sees a byte of it:
// the file's headers are probed, the pictures they declare are checked against the pixel cap
// and against what the file's bytes can hold, the memory the decode will take is stated (the
// decoder's working pixels and coding buffers, the pictures it keeps, the copies it hands back
// and the file's own bytes, which the decode holds), a need above the decode budget is refused,
// and the decode is admitted once the decodes running leave room for it. The decode helper's
// limits then hold what the headers did not tell.

#include <cstdint>
#include <span>
#include <string>

#include "codec/ImageFormat.h"
#include "codec/PictureRequest.h"
#include "platform/base/DecodeBudget.h"
#include "platform/bitmap/ImageBitmap.h"
#include "platform/probe/DeclaredPictures.h"

namespace kn {

// The largest picture the codecs decode, the same cap as the JPEG reader's (a 20000 x 10000
// panorama fits; its RGBA bitmap stays within what a TImageBitmap may hold). Anything bigger
// comes from a damaged or hostile file, and is refused from its declared size before any pixel
// is allocated.
inline constexpr int64_t kMaxImagePixels = 200'000'000;
static_assert(kMaxImagePixels * 4 <= TImageBitmap::kMaxBytes);

// Throws kn::Error naming `name` when a declared size is not positive, a side exceeds
// TImageBitmap::kMaxSide, or the pixel count exceeds kMaxImagePixels. The decoders check with it
// what their libraries read from the headers.
void CheckDeclaredSize(int64_t width, int64_t height, const std::string& name);

// What an admitted decode will take.
struct TDecodeNeed {
    uint64_t Bytes = 0;  // 0: the format's headers state no size (metafiles)
    uint64_t Pixels = 0;
};

// A decode admitted against the budget, which it holds while the object lives. Construction
// raises kn::Error naming `name` for a picture beyond the cap, pictures that together pass it
// or that the file cannot hold ("... the file is damaged (...)"), and TooLargeToOpen for a
// need above the budget; it waits while the decodes admitted leave no room.
class TAdmittedDecode {
public:
    // Probes the file's bytes.
    TAdmittedDecode(std::span<const uint8_t> bytes, TImageFormat format, const std::string& name,
                    const TPictureRequest& request);
    // Pictures probed already (from a file read in pieces) of a file of fileBytes bytes.
    TAdmittedDecode(const TDeclaredPictures& pictures, uint64_t fileBytes, TImageFormat format,
                    const std::string& name, const TPictureRequest& request);
    TAdmittedDecode(const TAdmittedDecode&) = delete;
    TAdmittedDecode& operator=(const TAdmittedDecode&) = delete;

    const TDecodeNeed& Need() const { return need_; }
    // The time the decode may take: DecodeSecondsAllowed of its pixels.
    double Seconds() const;

private:
    TDecodeNeed need_;
    DecodeAdmission gate_;
};

// The pictures the headers of a file of `format` declare (nothing for the metafiles, whose
// sizes are a drawing's frame).
TDeclaredPictures ProbeDeclaredPictures(std::span<const uint8_t> bytes, TImageFormat format);

}  // namespace kn
