/*
 * Runs the decode helper's side of the wall. ServeOrders loops, receiving over a socket an order
 * with a source descriptor and an answer descriptor. Serve maps the source, applies the order's
 * budget and CPU limit and decodes locally; Deliver then writes a picture table and the rows into
 * the answer memfd. Each answer goes back over the socket with the CPU seconds used. WatchMemory
 * must be installed first, so that failed allocations and Qt's memory warnings set a shared flag
 * that turns a decoder's error into a TooLarge status.
 */
#include "decoder/ServeOrders.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "codec/DecodeWire.h"
#include "codec/ImageFormat.h"
#include "codec/LocalDecode.h"
#include "decoder/WallLimits.h"
#include "platform/base/DecodeBudget.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/UniqueFd.h"

namespace kn {
namespace {

// Set when an allocation of the decode failed: its refusal is then for memory, whatever words
// the decoder found for it.
std::atomic<bool> g_memoryRanOut{false};

void OnAllocationFailure() {
    // The flag is set before throwing, so a decoder that catches bad_alloc and throws its own
    // error is still reported as out of memory.
    g_memoryRanOut = true;
    throw std::bad_alloc();
}

// Qt's warnings go to standard error as they would without a handler; those that tell of memory
// a reader could not have (its own allocation limit, libpng's) are noted.
void OnQtMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    // Any message holding "allocation limit", or "memory" in any letter case, counts.
    if (message.contains(QLatin1String("allocation limit")) ||
        message.contains(QLatin1String("memory"), Qt::CaseInsensitive))
        g_memoryRanOut = true;
    const QByteArray text = message.toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
}

// A mapping of the first `length` bytes of a file, unmapped with the object.
class Mapped {
public:
    Mapped(int fd, uint64_t length, int protection) : length_(length) {
        // A zero length maps nothing yet still counts as valid, with null data and an empty span.
        if (length_ == 0)
            return;
        // MAP_SHARED makes writes into the answer memfd visible to the process that sent it.
        void* address = mmap(nullptr, length_, protection, MAP_SHARED, fd, 0);
        if (address != MAP_FAILED)
            data_ = static_cast<uint8_t*>(address);
    }
    ~Mapped() {
        if (data_ != nullptr)
            munmap(data_, length_);
    }
    Mapped(const Mapped&) = delete;
    Mapped& operator=(const Mapped&) = delete;
    bool Valid() const { return length_ == 0 || data_ != nullptr; }
    uint8_t* Data() const { return data_; }
    std::span<const uint8_t> Bytes() const { return {data_, static_cast<size_t>(length_)}; }

private:
    uint8_t* data_ = nullptr;
    uint64_t length_ = 0;
};

TWireAnswer Answer(TWireStatus status, const std::string& text = std::string()) {
    TWireAnswer answer;
    answer.Status = static_cast<uint32_t>(status);
    // The text is cut to one byte less than the Text field.
    std::strncpy(answer.Text, text.c_str(), sizeof answer.Text - 1);
    return answer;
}

TWirePicture WirePictureOf(const TDecodedImage& picture, uint64_t offset) {
    TWirePicture wire;
    wire.Width = static_cast<uint32_t>(picture.Bitmap.Width());
    wire.Height = static_cast<uint32_t>(picture.Bitmap.Height());
    wire.Channels = static_cast<uint32_t>(picture.Bitmap.Channels());
    wire.Offset = offset;
    // When a decoder reports no file size, the bitmap's size is used instead.
    wire.FileWidth = picture.FileWidth > 0 ? picture.FileWidth : picture.Bitmap.Width();
    wire.FileHeight = picture.FileHeight > 0 ? picture.FileHeight : picture.Bitmap.Height();
    wire.DpiX = picture.DpiX;
    wire.DpiY = picture.DpiY;
    wire.BitsPerSample = picture.BitsPerSample;
    wire.SamplesPerPixel = picture.SamplesPerPixel;
    wire.DelayTime = picture.DelayTime;
    wire.Orientation = picture.Orientation;
    // At most 256 colors go on the wire, each written as b, g, r.
    wire.Colors = static_cast<uint32_t>(std::min<size_t>(picture.ColorMap.size(), 256));
    for (uint32_t i = 0; i < wire.Colors; ++i) {
        wire.ColorMap[3 * i] = picture.ColorMap[i].b;
        wire.ColorMap[3 * i + 1] = picture.ColorMap[i].g;
        wire.ColorMap[3 * i + 2] = picture.ColorMap[i].r;
    }
    return wire;
}

// The pictures into the answer memfd: the table, then each picture's rows at its offset.
TWireAnswer Deliver(TLocalPictures& pictures, int answerFd, uint64_t capacity) {
    std::vector<const TDecodedImage*> all;
    for (const TDecodedImage& picture : pictures.Images)
        all.push_back(&picture);
    if (pictures.Preview)
        all.push_back(&*pictures.Preview);
    std::vector<TWirePicture> table;
    // Offsets start after the table, and each picture's rows begin at WireNextOffset of the
    // previous end; the preview comes last.
    uint64_t end = WireTableBytes(static_cast<uint32_t>(all.size()));
    for (const TDecodedImage* picture : all) {
        table.push_back(WirePictureOf(*picture, end));
        end = WireNextOffset(end, picture->Bitmap.SizeBytes());
    }
    // A layout larger than the memory the requester made is answered TooLarge before anything is
    // mapped.
    if (end > capacity)
        return Answer(TWireStatus::TooLarge);
    // Only the used part of the answer memfd is mapped.
    const Mapped answer(answerFd, end, PROT_READ | PROT_WRITE);
    if (!answer.Valid())
        return Answer(TWireStatus::TooLarge);
    std::memcpy(answer.Data(), table.data(), table.size() * sizeof(TWirePicture));
    for (size_t i = 0; i < all.size(); ++i)
        std::memcpy(answer.Data() + table[i].Offset, all[i]->Bitmap.Data(),
                    all[i]->Bitmap.SizeBytes());
    TWireAnswer done = Answer(TWireStatus::Done);
    done.Pictures = static_cast<uint32_t>(all.size());
    done.ImageCount = pictures.ImageCount;
    done.LeftOut = pictures.LeftOut;
    done.Preview = pictures.Preview ? 1 : 0;
    done.UsedBytes = end;
    return done;
}

TWireAnswer Serve(const TWireOrder& order, const std::string& name, int sourceFd, int answerFd) {
    struct stat source {};
    if (fstat(sourceFd, &source) != 0)
        return Answer(TWireStatus::Failed, "Cannot read \"" + name + "\": " + std::strerror(errno));
    // A negative size counts as 0. A nonzero SourceBytes in the order caps the length, so 0 means
    // the whole file.
    uint64_t length = static_cast<uint64_t>(std::max<off_t>(source.st_size, 0));
    if (order.SourceBytes > 0)
        length = std::min(length, order.SourceBytes);
    const TImageFormat format = static_cast<TImageFormat>(order.Format);
    const TPictureRequest request = PictureRequestOf(order);
    // The budget and CPU limit are set for each order before decoding. The memory flag is cleared
    // so that an earlier order's failure does not mark this one.
    SetDecodeBudgetBytes(order.BudgetBytes);
    AllowCpuSeconds(order.MaxSeconds);
    g_memoryRanOut = false;
    try {
        TLocalPictures pictures;
        {
            // The source mapping lives in its own block, so it is unmapped before Deliver maps the
            // answer.
            const Mapped bytes(sourceFd, length, PROT_READ);
            if (!bytes.Valid())
                return Answer(TWireStatus::TooLarge);
            pictures = DecodeHere(bytes.Bytes(), format, name, request, order.MaxSeconds);
        }
        return Deliver(pictures, answerFd, order.AnswerBytes);
    } catch (const TooLargeToOpen& e) {
        TWireAnswer tooLarge = Answer(TWireStatus::TooLarge);
        // A need a decoder stated from what its library read, above the budget.
        if (e.Bytes() > order.BudgetBytes)
            tooLarge.NeedBytes = e.Bytes();
        return tooLarge;
    } catch (const TookTooLong&) {
        return Answer(TWireStatus::TooLong);
    } catch (const std::bad_alloc&) {
        return Answer(TWireStatus::TooLarge);
    } catch (const std::exception& e) {
        // Any other error becomes TooLarge when an allocation failed or Qt spoke of memory during
        // this order; otherwise it is Failed with the error's text.
        return g_memoryRanOut ? Answer(TWireStatus::TooLarge)
                              : Answer(TWireStatus::Failed, e.what());
    }
}

// One order with its two descriptors; false when the socket closed (or failed for good).
bool Receive(int socket, TWireOrder& order, std::string& name, UniqueFd& source, UniqueFd& answer) {
    char message[sizeof(TWireOrder) + kWireMaxName];
    iovec part{message, sizeof message};
    // There is room for four descriptors; only the first two are kept and the rest are closed.
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    // MSG_CMSG_CLOEXEC marks every received descriptor close-on-exec.
    const ssize_t n = RetryInterrupted([&] { return recvmsg(socket, &header, MSG_CMSG_CLOEXEC); });
    if (n <= 0)
        return false;
    std::vector<int> fds;
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        // The number of descriptors is the control message's payload size divided by sizeof(int).
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            fds.push_back(fd);
        }
    }
    // The first descriptor is the source and the second the answer memfd; a missing one stays
    // invalid, which ServeOrders rejects.
    source.Reset(fds.size() > 0 ? fds[0] : -1);
    answer.Reset(fds.size() > 1 ? fds[1] : -1);
    for (size_t i = 2; i < fds.size(); ++i)
        close(fds[i]);
    order = TWireOrder();
    // Magic is cleared so that a message shorter than an order fails the magic check.
    order.Magic = 0;
    if (static_cast<size_t>(n) >= sizeof order) {
        std::memcpy(&order, message, sizeof order);
        const size_t nameBytes = static_cast<size_t>(n) - sizeof order;
        // The name is the rest of the message, but no longer than the order's NameBytes.
        name.assign(message + sizeof order, std::min<size_t>(nameBytes, order.NameBytes));
    }
    return true;
}

}  // namespace

void WatchMemory() {
    std::set_new_handler(OnAllocationFailure);
    qInstallMessageHandler(OnQtMessage);
}

int ServeOrders(int socket) {
    for (;;) {
        TWireOrder order;
        std::string name;
        UniqueFd source;
        UniqueFd answerFd;
        if (!Receive(socket, order, name, source, answerFd))
            return 0;
        // A bad magic or a missing descriptor is answered Failed rather than ending the loop.
        TWireAnswer answer =
            order.Magic != kWireOrderMagic || !source.Valid() || !answerFd.Valid()
                ? Answer(TWireStatus::Failed, "The decode helper got an order it cannot read")
                : Serve(order, name, source.Get(), answerFd.Get());
        // CPU seconds are reported on every answer, failures included.
        answer.CpuSeconds = CpuSecondsUsed();
        const ssize_t sent =
            RetryInterrupted([&] { return send(socket, &answer, sizeof answer, MSG_NOSIGNAL); });
        // A failed or short send ends the helper with 0, as a closed socket does.
        if (sent != static_cast<ssize_t>(sizeof answer))
            return 0;
    }
}

}  // namespace kn
