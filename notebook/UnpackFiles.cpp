/*
 * Unpacks a pack into a folder. The pack holds an int32 entry count, then for each entry a name
 * length, a CP1251 name, an int32 size and a zlib stream, and each field is checked before the
 * next is read. PackReader keeps the one read position over the pack, so entries are handled
 * strictly in order, and bytes read ahead past a stream's end stay buffered for the next entry.
 * Unpacker turns each bad field into a PackError through Refusal and asks UnpackOptions for a
 * per-entry rule and for the free space. It hands each stream to Decode, which tries libdeflate on
 * the whole entry and falls back to streaming zlib with size, ratio and line checks.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "notebook/EntryFile.h"
#include "notebook/FilePack.h"
#include "notebook/LineMeter.h"
#include "notebook/PackLayout.h"
#include "notebook/WholeZlib.h"
#include "notebook/ZStream.h"
#include "platform/base/CodePage.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"

namespace kn {
namespace {

// DecodeWhole has no bomb-ratio check, so an entry it handles must never exceed kBombFloorBytes.
static_assert(kWholeInflateLimit <= kBombFloorBytes);

// Throws PackError with the pack path in the full message and the bare problem as its detail; it
// holds the path by reference, so that string must outlive it.
class Refusal {
public:
    explicit Refusal(const std::string& packPath) : packPath_(packPath) {}
    [[noreturn]] void operator()(const std::string& problem,
                                 PackError::Kind kind = PackError::Kind::Damaged) const {
        throw PackError(kind, "Cannot unpack \"" + packPath_ + "\": " + problem, problem);
    }

private:
    const std::string& packPath_;
};

// The message comes from SystemErrorText; the detail is only the strerror text of err.
[[noreturn]] void ThrowPackSystemError(PackError::Kind kind, const std::string& what,
                                       const std::string& path, int err) {
    throw PackError(kind, SystemErrorText(what, path, err), std::strerror(err));
}

// Divides by 2^20 and keeps one decimal, so 5242880 gives "5.0 MB" and 1572864 gives "1.5 MB".
std::string Megabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

// Counts the blocks open to unprivileged writers times the fragment size; when statvfs fails,
// UINT64_MAX makes the space check in UnpackEntry never refuse.
uint64_t FreeBytes(const std::string& folder) {
    struct statvfs st;
    if (statvfs(folder.c_str(), &st) != 0) {
        return UINT64_MAX;  // unknown: the writes themselves will tell
    }
    return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

// Reads the pack through one fixed buffer. Bytes that inflate did not take stay in the buffer
// for the next entry: that is how the read-ahead past a stream's end is given back.
class PackReader {
public:
    explicit PackReader(const std::string& path) : path_(path), refuse_(path) {
        // O_NONBLOCK keeps open from waiting on a FIFO; the S_ISREG check below then refuses
        // anything but a regular file.
        fd_ = UniqueFd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!fd_.Valid()) {
            ThrowPackSystemError(PackError::Kind::Read, "Cannot open", path, errno);
        }
        struct stat st;
        if (fstat(fd_.Get(), &st) != 0) {
            ThrowPackSystemError(PackError::Kind::Read, "Cannot read", path, errno);
        }
        if (!S_ISREG(st.st_mode)) {
            refuse_("it is not a regular file", PackError::Kind::Read);
        }
        // Remaining and PeekAtLeast rely on this size taken once at open.
        fileSize_ = st.st_size;
    }

    // Bytes of the pack after the current position.
    int64_t Remaining() const { return fileSize_ - Position(); }

    // The buffered bytes not yet taken, read anew when none are left; empty at the pack's end.
    std::pair<const unsigned char*, size_t> Peek() {
        if (begin_ == end_) {
            Fill();
        }
        return {buffer_.data() + begin_, end_ - begin_};
    }

    // No bounds check: n must not exceed what the last Peek or PeekAtLeast returned.
    void Consume(size_t n) { begin_ += n; }

    // At least min(n, what is left of the pack) unread bytes in one piece, read as needed.
    std::pair<const unsigned char*, size_t> PeekAtLeast(size_t n) {
        const int64_t left = Remaining();
        // Clamping to what is left means a request near the end never waits for bytes that cannot
        // come: asking 8192 with 100 bytes left asks 100.
        n = std::min<size_t>(n, left > 0 ? static_cast<size_t>(left) : 0);
        // The whole buffered run is returned, which may be longer than n.
        if (end_ - begin_ >= n) {
            return {buffer_.data() + begin_, end_ - begin_};
        }
        // Unread bytes move to the front so that n bytes can stand contiguously in the buffer.
        std::copy(buffer_.begin() + static_cast<ptrdiff_t>(begin_),
                  buffer_.begin() + static_cast<ptrdiff_t>(end_), buffer_.begin());
        end_ -= begin_;
        begin_ = 0;
        // The buffer only grows, and later Fills read into its full size.
        if (buffer_.size() < n) {
            buffer_.resize(n);
        }
        while (end_ < n) {
            const ssize_t got = ReadSome(fd_.Get(), buffer_.data() + end_, buffer_.size() - end_);
            if (got < 0) {
                ThrowPackSystemError(PackError::Kind::Read, "Cannot read", path_, errno);
            }
            // A read of 0 means the file ended early, so the returned piece can be shorter than n.
            if (got == 0) {
                break;
            }
            end_ += static_cast<size_t>(got);
            // readSoFar_ counts every byte read from the file; Position subtracts the bytes still
            // buffered.
            readSoFar_ += got;
        }
        return {buffer_.data(), end_};
    }

    int32_t ReadInt32(const std::string& what) {
        unsigned char field[pack::kFieldSize];
        ReadExact(field, sizeof field, what);
        return pack::GetInt32(field);
    }

    // Copies across as many refills as needed and refuses as Damaged, naming what, when the pack
    // runs out first.
    void ReadExact(unsigned char* out, size_t n, const std::string& what) {
        while (n > 0) {
            auto [data, available] = Peek();
            if (available == 0) {
                refuse_("the pack ends inside " + what);
            }
            const size_t take = available < n ? available : n;
            std::copy(data, data + take, out);
            Consume(take);
            out += take;
            n -= take;
        }
    }

private:
    // With readSoFar_ 65536, begin_ 100 and end_ 65536, the position is 100.
    int64_t Position() const { return readSoFar_ - static_cast<int64_t>(end_ - begin_); }

    void Fill() {
        // Called only when the buffer is empty, so nothing unread is lost; a read of 0 at the end
        // leaves Peek empty.
        begin_ = end_ = 0;
        const ssize_t n = ReadSome(fd_.Get(), buffer_.data(), buffer_.size());
        if (n < 0) {
            ThrowPackSystemError(PackError::Kind::Read, "Cannot read", path_, errno);
        }
        end_ = static_cast<size_t>(n);
        readSoFar_ += n;
    }

    const std::string& path_;
    Refusal refuse_;
    UniqueFd fd_;
    int64_t fileSize_ = 0;
    int64_t readSoFar_ = 0;
    std::vector<unsigned char> buffer_ = std::vector<unsigned char>(pack::kChunkSize);
    size_t begin_ = 0;
    size_t end_ = 0;
};

// A stored name as text for a message, control characters shown as "?".
std::string Printable(const std::string& utf8) {
    // Only bytes below 0x20 change: "a\nb" becomes "a?b", while DEL and multi-byte UTF-8 stay.
    std::string text = utf8;
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = '?';
        }
    }
    return text;
}

class Unpacker {
public:
    // folder and options are kept by reference and must outlive the Unpacker.
    Unpacker(const std::string& packPath, const std::string& folder, const UnpackOptions& options)
        : folder_(folder), options_(options), reader_(packPath), refuse_(packPath) {}

    void Run() {
        const int32_t count = reader_.ReadInt32("its entry count");
        // A count of zero or below returns before the folder is opened, so nothing is written.
        if (count <= 0) {
            return;
        }
        folderFd_ = UniqueFd(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folderFd_.Valid()) {
            ThrowPackSystemError(PackError::Kind::Write, "Cannot open the folder", folder_, errno);
        }
        // Indices start at 1 and appear in messages; bytes after the last counted entry are never
        // read.
        for (int32_t index = 1; index <= count; ++index) {
            UnpackEntry(index);
        }
    }

private:
    void UnpackEntry(int32_t index) {
        const std::string entry = "entry " + std::to_string(index);
        const int32_t nameLength = reader_.ReadInt32("the name length of " + entry);
        // The checks run in this order, so a length of 300 with 100 bytes left is reported as
        // running past the end, not as too long.
        if (nameLength == 0) {
            refuse_(entry + " has no name");
        }
        if (nameLength < 0) {
            refuse_(entry + " has a negative name length (" + std::to_string(nameLength) + ")");
        }
        if (nameLength > reader_.Remaining()) {
            refuse_("the name length of " + entry + " (" + std::to_string(nameLength) +
                    ") runs past the end of the pack");
        }
        if (nameLength > pack::kMaxNameLength) {
            refuse_("the name of " + entry + " is longer than 255 characters");
        }
        std::string stored(static_cast<size_t>(nameLength), '\0');
        reader_.ReadExact(reinterpret_cast<unsigned char*>(stored.data()), stored.size(),
                          "the name of " + entry);
        // Both the stored bytes and the converted UTF-8 name must pass IsBareFileName.
        const std::string name = Cp1251ToUtf8(stored);
        const std::string named = entry + " (\"" + Printable(name) + "\")";
        if (!IsBareFileName(stored) || !IsBareFileName(name)) {
            refuse_("the name of " + named + " is not a bare file name");
        }
        const int32_t size = reader_.ReadInt32("the size of " + named);
        if (size < 0) {
            refuse_(named + " has a negative size (" + std::to_string(size) + ")");
        }

        // Without a ruleFor hook every entry gets a default EntryRule; maxSize is checked before
        // any data is read.
        const EntryRule rule = options_.ruleFor ? options_.ruleFor(name) : EntryRule{};
        if (size > rule.maxSize) {
            refuse_(named + " holds " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(rule.maxSize) + " it may hold");
        }
        if (!rule.unpack) {
            // A skipped entry is still decoded, into no file, so the reader lands on the next
            // entry and its stream gets the same checks.
            Decode(nullptr, size, named, rule);
            return;
        }
        // Only this entry's size is compared with the free space: 10485760 bytes against 5242880
        // free reports "needs 10.0 MB and only 5.0 MB are free".
        const uint64_t free = options_.freeSpace ? options_.freeSpace(folder_) : FreeBytes(folder_);
        if (static_cast<uint64_t>(size) > free) {
            const std::string problem = "\"" + Printable(name) + "\" needs " + Megabytes(size) +
                                        " and only " + Megabytes(free) + " are free";
            throw PackError(PackError::Kind::NoSpace,
                            "Cannot unpack into \"" + folder_ + "\": " + problem, problem);
        }
        EntryFile file(folderFd_.Get(), folder_, name);
        Decode(&file, size, named, rule);
        // Commit is reached only when Decode returns, so a refused entry is never committed.
        file.Commit();
    }

    // An entry of up to kWholeInflateLimit bytes decoded whole by libdeflate, as Decode does;
    // false, with nothing read or written, when libdeflate does not take it whole (a damaged
    // stream among them): Decode then streams it with zlib, which tells what is wrong.
    bool DecodeWhole(EntryFile* file, int32_t size, const std::string& named,
                     const EntryRule& rule) {
        if (size > kWholeInflateLimit) {
            return false;
        }
        const auto n = static_cast<size_t>(size);
        // For a size of 1000000, the budget is 1000000 + 3906 + 4096 = 1008002 bytes of
        // read-ahead.
        auto [in, available] = reader_.PeekAtLeast(WholeInputBudget(size));
        const std::optional<size_t> used = whole_.Inflate(in, available, n);
        // Nothing has been consumed yet, so the streaming path starts from the same position.
        if (!used) {
            return false;
        }
        // Lines are checked before the input is consumed or anything is written.
        LineMeter lines(rule.maxLineLength);
        if (!lines.Take(whole_.Data(), n)) {
            refuse_(named + " holds a line longer than " + std::to_string(rule.maxLineLength) +
                    " bytes");
        }
        // Only the stream's own bytes are consumed; the rest of the read-ahead stays for the next
        // entry.
        reader_.Consume(*used);
        if (file) {
            file->Write(whole_.Data(), n);
        }
        return true;
    }

    // Decodes the zlib stream at the reader's position through its Adler-32 value, writing
    // exactly `size` bytes into file (or nowhere); the reader is left at the first byte after
    // the stream.
    void Decode(EntryFile* file, int32_t size, const std::string& named, const EntryRule& rule) {
        if (DecodeWhole(file, size, named, rule)) {
            return;
        }
        // The one Inflater is reused across entries and must be reset for each new stream.
        inflater_.Reset();
        LineMeter lines(rule.maxLineLength);
        int64_t written = 0;
        int64_t consumed = 0;
        // Starting at NeedInput makes an empty pack at the first Peek a refusal.
        auto status = Inflater::Status::NeedInput;
        for (;;) {
            auto [data, available] = reader_.Peek();
            // After OutputFull, empty input is allowed: zlib may still hold output to give without
            // new bytes.
            if (available == 0 && status == Inflater::Status::NeedInput) {
                refuse_("the pack ends inside the data of " + named);
            }
            const auto result = inflater_.Inflate(data, available, output_.data(), output_.size());
            reader_.Consume(result.consumed);
            // consumed counts only this entry's input, so the ratio below is per entry.
            consumed += static_cast<int64_t>(result.consumed);
            status = result.status;
            if (status == Inflater::Status::Damaged) {
                refuse_("the data of " + named + " is damaged (" + inflater_.LastProblem() + ")");
            }
            const int64_t total = written + static_cast<int64_t>(result.produced);
            // The checks come before the write, so no file ever receives more than size bytes.
            if (total > size) {
                refuse_("the data of " + named + " is longer than its stored size of " +
                        std::to_string(size) + " bytes");
            }
            // The ratio is tested only once output passes the floor, so small entries with high
            // ratios pass.
            if (total > options_.bombFloorBytes && total > kBombRatio * consumed) {
                refuse_("the data of " + named + " inflates to more than " +
                        std::to_string(kBombRatio) + " times its packed size");
            }
            // One LineMeter sees every chunk of the entry in order.
            if (!lines.Take(output_.data(), result.produced)) {
                refuse_(named + " holds a line longer than " + std::to_string(rule.maxLineLength) +
                        " bytes");
            }
            if (file) {
                file->Write(output_.data(), result.produced);
            }
            written = total;
            // Any status but StreamEnd loops; OutputFull then inflates again into the emptied
            // output buffer.
            if (status == Inflater::Status::StreamEnd) {
                break;
            }
        }
        // Catches a stream that ended cleanly but short of its stored size.
        if (written != size) {
            refuse_("the data of " + named + " holds " + std::to_string(written) +
                    " bytes instead of its stored size of " + std::to_string(size));
        }
    }

    const std::string& folder_;
    const UnpackOptions& options_;
    PackReader reader_;
    Refusal refuse_;
    UniqueFd folderFd_;
    Inflater inflater_;
    // One chunk of output reused for every streamed entry.
    std::vector<unsigned char> output_ = std::vector<unsigned char>(pack::kChunkSize);
    // Its buffer grows to the largest entry decoded whole and is kept for later entries.
    WholeEntryInflater whole_;
};

}  // namespace

void UnpackFiles(const std::string& packPath, const std::string& folder,
                 const UnpackOptions& options) {
    // A new Unpacker per call, so each pack gets its own reader, folder descriptor and inflate
    // state.
    Unpacker(packPath, folder, options).Run();
}

}  // namespace kn
