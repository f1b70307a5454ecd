// Reads arbitrary bytes as a decode helper's answer, as the programs read a helper they no
// longer trust: the first bytes are the answer message, the rest the memory it answered in. An
// answer must be refused with kn::Error or give pictures whose every row lies in that memory; a
// crash, a read outside it, or any other exception is a fault.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "codec/AnswerMemory.h"
#include "codec/DecodeWire.h"
#include "codec/WalledDecode.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"

// The seeds (scripts/make-hostile-seeds) are laid out for these sizes.
static_assert(sizeof(kn::TWireAnswer) == 1072 && sizeof(kn::TWirePicture) == 832);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(kn::TWireAnswer))
        return 0;
    kn::TWireAnswer answer;
    std::memcpy(&answer, data, sizeof answer);
    answer.Magic = kn::kWireAnswerMagic;
    answer.Status = static_cast<uint32_t>(kn::TWireStatus::Done);
    const uint8_t* memory = data + sizeof answer;
    const size_t memoryBytes = size - sizeof answer;
    try {
        kn::TAnswerMemory answerMemory(memoryBytes + kn::kWirePage);
        if (!kn::WriteFullyAt(answerMemory.Fd(), memory, memoryBytes, 0))
            return 0;
        // Used bytes near what was written, as a helper might claim them.
        answer.UsedBytes %= memoryBytes + kn::kWirePage + 1;
        for (const kn::TWallPixels pixels : {kn::TWallPixels::Images, kn::TWallPixels::Bitmaps}) {
            try {
                const kn::TWalledDecode decoded =
                    kn::ReadWireAnswer(answer, answerMemory, 8, pixels, "fuzz");
                for (const kn::TWalledPicture& picture : decoded.Pictures) {
                    if (pixels == kn::TWallPixels::Images && !picture.Image.isNull()) {
                        const uchar* last = picture.Image.constScanLine(picture.Image.height() - 1);
                        volatile uchar read = last[picture.Image.bytesPerLine() - 1];
                        (void)read;
                    }
                }
                break;
            } catch (const kn::Error&) {
                break;
            }
        }
    } catch (const kn::Error&) {
    }
    return 0;
}
