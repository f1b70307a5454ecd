#include "notebook/PackWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "notebook/PackLayout.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/UniqueFd.h"

namespace kn {
namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& problem) {
    throw Error("Cannot pack \"" + path + "\": " + problem);
}

void AddInt32(std::string& out, int32_t value) {
    unsigned char field[pack::kFieldSize];
    pack::PutInt32(field, value);
    out.append(reinterpret_cast<const char*>(field), sizeof field);
}

// The fields written before an entry's zlib stream.
std::string EntryHead(const std::string& storedName, int32_t size) {
    std::string head;
    AddInt32(head, static_cast<int32_t>(storedName.size()));
    head += storedName;
    AddInt32(head, size);
    return head;
}

// Reads exactly size bytes; a file that ends before them is refused.
void ReadExactly(int fd, const std::string& path, unsigned char* data, size_t size) {
    const ssize_t n = ReadFully(fd, data, size);
    if (n < 0) {
        ThrowSystemError("Cannot read", path, errno);
    }
    if (static_cast<size_t>(n) < size) {
        Refuse(path, "the file became shorter while it was being packed");
    }
}

}  // namespace

void CheckPackEntryFile(const std::string& path, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) {
        Refuse(path, "it is a folder");
    }
    if (!S_ISREG(st.st_mode)) {
        Refuse(path, "it is not a regular file");
    }
    if (st.st_size > pack::kMaxLength) {
        Refuse(path, "it is 2 GiB or larger, more than a notebook entry can hold");
    }
}

struct PackWriter::State {
    State(Deflater::Sink sink, PooledDeflater::Writer writer)
        : out(std::move(sink)),
          deflater(
              [this](const unsigned char* data, size_t n) {
                  out(data, n);
                  written += n;
              },
              0, writer) {}

    Deflater::Sink out;
    uint64_t written = 0;  // bytes the sink has taken (read once the deflater has finished)
    size_t largeEntries = 0;
    // The entry given bit by bit: kept whole while it may still be compressed whole, then cut
    // into pieces, the last one held back until it is known whether more follows.
    uint64_t openSizeOffset = 0;
    uint64_t openTotal = 0;
    size_t openWholeUpTo = 0;
    bool openInPieces = false;
    std::vector<unsigned char> openBytes;
    // Declared last: its workers stop before the members above go.
    PooledDeflater deflater;

    bool Whole(int64_t size) const { return DeflatesWhole(size, largeEntries, deflater.Threads()); }

    // Hands over bytes in pieces of kDeflatePieceSize, the last one ending the entry when last.
    void AddPieces(const unsigned char* data, size_t size, bool last) {
        do {
            const size_t take = std::min(size, kDeflatePieceSize);
            std::vector<unsigned char> piece = deflater.TakeBuffer(take);
            piece.assign(data, data + take);
            data += take;
            size -= take;
            deflater.Add(std::move(piece), last && size == 0);
        } while (size > 0);
    }
};

PackWriter::PackWriter(Deflater::Sink sink, size_t entryCount, size_t largeEntries,
                       PooledDeflater::Writer writer)
    : state_(std::make_unique<State>(std::move(sink), writer)) {
    state_->largeEntries = largeEntries;
    unsigned char field[pack::kFieldSize];
    pack::PutInt32(field, static_cast<int32_t>(entryCount));
    state_->out(field, sizeof field);
    state_->written += sizeof field;
}

PackWriter::~PackWriter() = default;

void PackWriter::AddFile(const std::string& path, const std::string& storedName) {
    // O_NONBLOCK: a FIFO swapped in after the check must not hang the open.
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) {
        ThrowSystemError("Cannot open", path, errno);
    }
    struct stat st;
    if (fstat(fd.Get(), &st) != 0) {
        ThrowSystemError("Cannot read", path, errno);
    }
    CheckPackEntryFile(path, st);
    const auto size = static_cast<int32_t>(st.st_size);
    State& s = *state_;
    s.deflater.BeginStream(EntryHead(storedName, size));

    // Exactly the recorded size is compressed: a file that changes meanwhile is refused rather
    // than packed with a size that does not match its stream.
    const int64_t pieceSize = s.Whole(size) ? size : static_cast<int64_t>(kDeflatePieceSize);
    int64_t left = size;
    do {
        const auto take = static_cast<size_t>(std::min(left, pieceSize));
        std::vector<unsigned char> piece = s.deflater.TakeBuffer(take);
        piece.resize(take);
        ReadExactly(fd.Get(), path, piece.data(), piece.size());
        left -= static_cast<int64_t>(piece.size());
        s.deflater.Add(std::move(piece), left == 0);
    } while (left > 0);

    unsigned char extra;
    const ssize_t n = ReadSome(fd.Get(), &extra, 1);
    if (n < 0) {
        ThrowSystemError("Cannot read", path, errno);
    }
    if (n > 0) {
        Refuse(path, "the file grew while it was being packed");
    }
}

void PackWriter::AddBytes(const std::string& storedName, std::vector<unsigned char> contents) {
    State& s = *state_;
    const auto size = static_cast<int64_t>(contents.size());
    s.deflater.BeginStream(EntryHead(storedName, static_cast<int32_t>(size)));
    if (s.Whole(size)) {
        s.deflater.Add(std::move(contents), true);
    } else {
        s.AddPieces(contents.data(), contents.size(), true);
    }
}

std::vector<unsigned char> PackWriter::TakeBuffer() {
    return state_->deflater.TakeBuffer();
}

void PackWriter::BeginOpen(const std::string& storedName) {
    State& s = *state_;
    // Everything before is written first, so that the offset of the entry's size is known.
    s.deflater.Finish();
    s.openSizeOffset = s.written + pack::kFieldSize + storedName.size();
    s.openTotal = 0;
    s.openInPieces = false;
    s.openBytes.clear();
    // Only a size up to this can make the entry one to compress whole: it is kept in memory
    // until it is larger.
    s.openWholeUpTo =
        s.Whole(static_cast<int64_t>(kWholeStreamLimit)) ? kWholeStreamLimit : kDeflatePieceSize;
    s.deflater.BeginStream(EntryHead(storedName, 0));
}

void PackWriter::AddToOpen(const unsigned char* data, size_t size) {
    State& s = *state_;
    s.openTotal += size;
    if (!s.openInPieces) {
        s.openBytes.insert(s.openBytes.end(), data, data + size);
        if (s.openBytes.size() <= s.openWholeUpTo) {
            return;
        }
        // Too large to be compressed whole: every full piece but the last goes now.
        s.openInPieces = true;
        std::vector<unsigned char> bytes = std::move(s.openBytes);
        size_t at = 0;
        while (bytes.size() - at > kDeflatePieceSize) {
            s.AddPieces(bytes.data() + at, kDeflatePieceSize, false);
            at += kDeflatePieceSize;
        }
        s.openBytes = s.deflater.TakeBuffer(kDeflatePieceSize);
        s.openBytes.assign(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.end());
        return;
    }
    while (size > 0) {
        if (s.openBytes.size() == kDeflatePieceSize) {
            s.deflater.Add(std::move(s.openBytes), false);
            s.openBytes = s.deflater.TakeBuffer(kDeflatePieceSize);
        }
        const size_t take = std::min(size, kDeflatePieceSize - s.openBytes.size());
        s.openBytes.insert(s.openBytes.end(), data, data + take);
        data += take;
        size -= take;
    }
}

uint64_t PackWriter::EndOpen() {
    State& s = *state_;
    std::vector<unsigned char> bytes = std::move(s.openBytes);
    s.openBytes = {};
    if (s.openInPieces) {
        s.deflater.Add(std::move(bytes), true);
    } else if (s.Whole(static_cast<int64_t>(bytes.size()))) {
        s.deflater.Add(std::move(bytes), true);
    } else {
        s.AddPieces(bytes.data(), bytes.size(), true);
    }
    return s.openTotal;
}

uint64_t PackWriter::OpenSizeOffset() const {
    return state_->openSizeOffset;
}

void PackWriter::Finish() {
    state_->deflater.Finish();
}

}  // namespace kn
