/*
 * Runs a decode in a separate helper process and turns the helper's reply into pictures.
 * DecodeBehindWall first admits the request, dropping the preview when admission refuses it as too
 * large. It then hands the helper the source as a descriptor (a memfd of the bytes when there is
 * none) together with an answer memfd. On success, ReadWireAnswer checks the answer and copies
 * each picture's fields out of the shared table; on failure, Refuse turns the outcome into the
 * matching error. JpegThumbnailEighths works out a JPEG thumbnail's scale from the declared
 * dimensions.
 */
#include "codec/WalledDecode.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "codec/AnswerMemory.h"
#include "codec/DecodeAdmission.h"
#include "codec/DecodeHelpers.h"
#include "codec/DecodeWire.h"
#include "metadata/ImageParams.h"
#include "metadata/JpegReader.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/Log.h"
#include "platform/base/UniqueFd.h"

namespace kn {
namespace {

// Bytes in memory, for a helper to read: a sealed memfd.
UniqueFd MemfdOf(std::span<const uint8_t> bytes, const std::string& name) {
    // The bytes are copied into an anonymous memory file. The shrink, grow and write seals make it
    // read-only for the helper, and the seal seal stops the seals from changing. A failure at any
    // step throws, naming the file.
    UniqueFd fd(memfd_create("kelvonotebook-encoded", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.Valid() || !WriteFully(fd.Get(), bytes.data(), bytes.size()) ||
        fcntl(fd.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        ThrowSystemError("Cannot hand the file to the decode helper", name, errno);
    return fd;
}

TWalledPicture PictureOf(const TWirePicture& wire, TAnswerMemory& memory, TWallPixels pixels) {
    TWalledPicture picture;
    // Only one of Bitmap and Image is filled, as the caller asked.
    if (pixels == TWallPixels::Bitmaps)
        picture.Bitmap = memory.Bitmap(wire);
    else
        picture.Image = memory.Image(wire);
    picture.FileWidth = wire.FileWidth;
    picture.FileHeight = wire.FileHeight;
    picture.DpiX = wire.DpiX;
    picture.DpiY = wire.DpiY;
    picture.BitsPerSample = wire.BitsPerSample;
    picture.SamplesPerPixel = wire.SamplesPerPixel;
    picture.DelayTime = wire.DelayTime;
    picture.Orientation = wire.Orientation;
    // Colors counts entries of three bytes each; each entry's bytes go to TRGB in the order the
    // wire holds them.
    for (uint32_t i = 0; i < wire.Colors; ++i)
        picture.ColorMap.push_back(
            TRGB{wire.ColorMap[3 * i], wire.ColorMap[3 * i + 1], wire.ColorMap[3 * i + 2]});
    return picture;
}

}  // namespace

TWalledDecode ReadWireAnswer(const TWireAnswer& answer, TAnswerMemory& memory, uint32_t maxPictures,
                             TWallPixels pixels, const std::string& name) {
    // Only the UsedBytes the helper reported are mapped, and CheckWireAnswer tests the answer
    // against that span before any table entry is read.
    const std::span<const uint8_t> used = memory.Map(answer.UsedBytes);
    if (const auto problem = CheckWireAnswer(answer, used, maxPictures)) {
        LogLine(name + ": the decode helper's answer was refused: " + *problem);
        throw Error("Cannot load \"" + name + "\": the decode helper gave no picture of it");
    }
    TWalledDecode decoded;
    // The counts are raised to their floors: at least one image, and no negative left-out count.
    decoded.ImageCount = std::max(answer.ImageCount, 1);
    decoded.LeftOut = std::max(answer.LeftOut, 0);
    // The last entry is taken as the preview only when the helper flagged one and at least two
    // entries exist. For example, three entries with Preview set give two pictures and a preview;
    // one entry is always a picture.
    const bool preview = answer.Preview != 0 && answer.Pictures >= 2;
    const uint32_t pictures = answer.Pictures - (preview ? 1 : 0);
    for (uint32_t i = 0; i < answer.Pictures; ++i) {
        TWirePicture wire;
        std::memcpy(&wire, used.data() + i * sizeof(TWirePicture), sizeof wire);
        if (i < pictures)
            decoded.Pictures.push_back(PictureOf(wire, memory, pixels));
        else
            decoded.Preview = memory.Image(wire);
    }
    return decoded;
}

namespace {

// What a helper that did not deliver means for the user.
[[noreturn]] void Refuse(const THelperOutcome& outcome, TImageFormat format,
                         const std::string& name) {
    using Kind = THelperOutcome::Kind;
    // Every path through here throws.
    switch (outcome.kind) {
        case Kind::Answered:
            switch (static_cast<TWireStatus>(outcome.answer.Status)) {
                case TWireStatus::TooLarge:
                    // When the helper stated a need above the budget, the refusal reports that
                    // need; otherwise it names the budget.
                    if (outcome.answer.NeedBytes > DecodeBudgetBytes())
                        throw TooLargeToOpen(name, outcome.answer.NeedBytes);
                    throw TooLargeToOpen(name, DecodeBudgetBytes(), true);
                case TWireStatus::TooLong:
                    throw TookTooLong(name);
                default:
                    break;
            }
            {
                // Any other status throws the helper's own text, or a plain load error when that
                // text is empty.
                const std::string text = WireAnswerText(outcome.answer);
                throw Error(text.empty() ? "Cannot load \"" + name + "\"" : text);
            }
        case Kind::TimedOut:
            throw TookTooLong(name);
        case Kind::Died:
            LogLine(name + ": the decode helper ended" +
                    (outcome.signal > 0 ? " by signal " + std::to_string(outcome.signal) : ""));
            // SIGXCPU comes from the CPU-time limit, so a helper ended by it is reported as too
            // slow rather than as a damaged file.
            if (outcome.signal == SIGXCPU)
                throw TookTooLong(name);
            throw DamagedPicture(name, FormatName(format));
        case Kind::Stopped:
            throw Error("\"" + name + "\" was not opened: the program is ending.");
        case Kind::Unavailable:
            break;
    }
    // An unavailable helper ends here, and the outcome's problem text is thrown.
    throw Error("Cannot load \"" + name + "\": " + outcome.problem);
}

}  // namespace

TWalledDecode DecodeBehindWall(const TWallSource& source, TImageFormat format,
                               const std::string& name, const TPictureRequest& request,
                               TWallPixels pixels) {
    // The preview is the one thing a request can do without: when the decode does not fit the
    // budget with it, it is asked for without it.
    TPictureRequest asked = request;
    std::optional<TAdmittedDecode> admitted;
    // There are at most two tries: the second has PreviewEighths 0, so a second TooLargeToOpen is
    // rethrown.
    for (;;) {
        try {
            // A descriptor without bytes is admitted from the declared pictures and the file size;
            // otherwise it is admitted from the bytes themselves.
            if (source.Fd >= 0 && source.Bytes.empty())
                admitted.emplace(source.Declared, source.FileBytes, format, name, asked);
            else
                admitted.emplace(source.Bytes, format, name, asked);
            break;
        } catch (const TooLargeToOpen&) {
            if (asked.PreviewEighths == 0)
                throw;
            asked.PreviewEighths = 0;
        }
    }

    UniqueFd ownSource;
    int sourceFd = source.Fd;
    // Bytes without a descriptor go over as a memfd, which ownSource keeps open until the helper
    // has answered.
    if (sourceFd < 0) {
        ownSource = MemfdOf(source.Bytes, name);
        sourceFd = ownSource.Get();
    }
    TWireOrder order = WireOrderOf(static_cast<uint32_t>(format), asked);
    // The table gets one more entry than the order's MaxPictures, which leaves room for the
    // preview as the last entry.
    const uint32_t maxPictures = static_cast<uint32_t>(order.MaxPictures) + 1;
    const uint64_t budget = DecodeBudgetBytes();
    // The answer memory holds the table, the budget's worth of pixels, and one kWirePage per
    // picture on top.
    TAnswerMemory memory(WireTableBytes(maxPictures) + budget + uint64_t{maxPictures} * kWirePage);
    order.SourceBytes =
        source.Fd >= 0 && source.Bytes.empty() ? source.Length : source.Bytes.size();
    order.BudgetBytes = budget;
    order.MaxSeconds = admitted->Seconds();
    order.AnswerBytes = memory.Capacity();
    // The helper's own time limits end a decode first; the wall's kill is for one that does not
    // come back from a library.
    const THelperOutcome outcome =
        AskDecodeHelper(order, name, sourceFd, memory.Fd(), order.MaxSeconds + 1);
    // Only an answered Done is read; every other outcome goes to Refuse, which always throws.
    if (outcome.kind == THelperOutcome::Kind::Answered &&
        outcome.answer.Status == static_cast<uint32_t>(TWireStatus::Done))
        return ReadWireAnswer(outcome.answer, memory, maxPictures, pixels, name);
    Refuse(outcome, format, name);
}

int32_t JpegThumbnailEighths(int64_t width, int64_t height, int box) {
    TImageParams params;
    params.JpegScale = 0;
    params.Width = 2 * box;
    params.Height = 2 * box;
    // The target is twice the box on both sides, as in LoadThumbnailBytes; a denominator of 4, for
    // example, gives 2 eighths.
    return 8 / JpegScaleDenominator(width, height, params);
}

}  // namespace kn
