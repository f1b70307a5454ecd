/*
 * Unpacks the viewer's runtime pack and judges whether an unpacked folder is whole.
 * ReadRuntimeHeader checks and decodes the fixed 88-byte head. UnpackRuntime feeds a single zstd
 * frame through the decoder and passes each piece of output to EntryWriter. EntryWriter parses
 * entry fields across any piece boundary, writes each file into the folder, checks its hash and
 * collects a manifest line for it. The manifest is written last, and only after every file and the
 * announced total agree, so IsWholeRuntime treats it as the list to check by size, or also by
 * content hash.
 */
#include "stub/RuntimeUnpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/ElfProgram.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"
#include "stub/ContentHash.h"
#include "stub/RuntimePackFormat.h"

namespace kn {
namespace {

// A manifest larger than 1 MiB counts as not whole and is not read.
constexpr size_t kMaxManifest = 1 << 20;

[[noreturn]] void Damaged(const std::string& name, const std::string& why) {
    throw Error("\"" + name + "\" is damaged: the viewer's runtime it carries " + why);
}

// Little-endian: the last byte is shifted in first, so bytes 34 12 give 0x1234.
uint64_t Le(const unsigned char* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// A name of the pack: bare names joined by "/", none of them hidden.
bool IsSafeEntryName(const std::string& entry) {
    if (entry.empty() || entry.size() > kRuntimeMaxName)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = entry.find('/', start);
        // When no slash follows, slash - start is huge and substr takes the rest of the name.
        const std::string part = entry.substr(start, slash - start);
        // Refusing a leading dot rules out hidden parts, "." and "..", so no entry can take the
        // .manifest name.
        if (!IsBareFileName(part) || part[0] == '.')
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

void WriteAll(int fd, const char* data, size_t size, const std::string& path) {
    if (!WriteFully(fd, data, size))
        ThrowSystemError("Cannot write", path, errno);
}

// Takes the decompressed stream piece by piece and writes the files it holds.
class EntryWriter {
public:
    // limit: what the files may hold together, as the pack's head says (the free space was
    // checked for it); a stream that would write more is damaged.
    EntryWriter(std::string folder, const std::string& name, uint64_t limit)
        : folder_(std::move(folder)), name_(name), limit_(limit) {}

    // Accepts output pieces of any size. Header fields may be split across pieces and build up in
    // field_, while file bytes go straight to disk. For example, with 10 bytes of a file left and
    // a 25-byte piece, 10 are written, the file is finished, and the other 15 start the next
    // entry's fields.
    void Take(const char* data, size_t size) {
        while (size > 0) {
            // Any byte after the zero-length end mark means the stream is damaged.
            if (ended_)
                Damaged(name_, "has bytes after its last file");
            if (state_ == State::Data) {
                const size_t n = left_ < size ? static_cast<size_t>(left_) : size;
                WriteAll(file_.Get(), data, n, path_);
                hasher_->Add(data, n);
                data += n;
                size -= n;
                left_ -= n;
                if (left_ == 0)
                    FinishFile();
                continue;
            }
            const size_t n = std::min(want_ - field_.size(), size);
            field_.append(data, n);
            data += n;
            size -= n;
            if (field_.size() == want_)
                FieldDone();
        }
    }

    // The stream ended: it must have ended at the end mark.
    void End() {
        // A stream that stops anywhere other than right after the end mark was cut short.
        if (!ended_)
            Damaged(name_, "ends inside a file");
    }

    uint64_t Total() const { return total_; }
    const std::string& Manifest() const { return manifest_; }

private:
    // The fields of one entry in stream order. Data is the file's bytes, which Take handles, never
    // FieldDone.
    enum class State { NameLength, Name, Mode, Size, Hash, Data };

    void Expect(State state, size_t bytes) {
        state_ = state;
        want_ = bytes;
        field_.clear();
    }

    void FieldDone() {
        const auto* bytes = reinterpret_cast<const unsigned char*>(field_.data());
        switch (state_) {
            case State::NameLength: {
                const size_t length = static_cast<size_t>(Le(bytes, 2));
                // A zero name length is the end mark of the stream.
                if (length == 0) {
                    ended_ = true;
                    field_.clear();
                    return;
                }
                if (length > kRuntimeMaxName)
                    Damaged(name_, "names a file with too long a name");
                Expect(State::Name, length);
                return;
            }
            case State::Name:
                entry_ = field_;
                if (!IsSafeEntryName(entry_))
                    Damaged(name_, "names a file outside its folder");
                Expect(State::Mode, 2);
                return;
            case State::Mode:
                // Only the owner's bits are kept, so group and others get no access to anything in
                // the runtime.
                mode_ = static_cast<mode_t>(Le(bytes, 2) & 0700);
                Expect(State::Size, 8);
                return;
            case State::Size:
                left_ = Le(bytes, 8);
                // total_ never exceeds limit_, so the subtraction cannot wrap. With limit 100 and
                // 60 already written, a 50-byte file is refused. This bounds what is written by
                // the size the head announced.
                if (left_ > limit_ - total_)
                    Damaged(name_, "holds more than its head announces");
                size_ = left_;
                Expect(State::Hash, kContentHashSize);
                return;
            case State::Hash:
                hash_ = field_;
                hasher_.emplace();
                OpenFile();
                state_ = State::Data;
                field_.clear();
                // An empty file gets no Data bytes, so it is finished here.
                if (left_ == 0)
                    FinishFile();
                return;
            case State::Data:
                return;
        }
    }

    // Creates the entry's folders and then its file. The file is opened for writing before its
    // mode is narrowed, so a mode without the write bit does not stop the write.
    void OpenFile() {
        // The folders on the way are made as needed; they are new, in a folder of our own.
        for (size_t slash = entry_.find('/'); slash != std::string::npos;
             slash = entry_.find('/', slash + 1)) {
            const std::string folder = JoinPath(folder_, entry_.substr(0, slash));
            if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
                ThrowSystemError("Cannot create", folder, errno);
        }
        path_ = JoinPath(folder_, entry_);
        file_ = UniqueFd(
            open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file_.Valid()) {
            // O_EXCL makes a second entry with the same name fail here.
            if (errno == EEXIST)
                Damaged(name_, "holds \"" + entry_ + "\" twice");
            ThrowSystemError("Cannot create", path_, errno);
        }
        // 0400 is added so the owner can always read the file back when IsWholeRuntime hashes it.
        fchmod(file_.Get(), mode_ | 0400);
    }

    // The file is closed first to catch write errors, then its hash is compared, and only then are
    // its size counted and its manifest line added, so a damaged file never reaches the manifest.
    void FinishFile() {
        if (file_.Close() != 0)
            ThrowSystemError("Cannot write", path_, errno);
        if (hasher_->Bytes() != hash_)
            Damaged(name_, "holds \"" + entry_ + "\" damaged");
        total_ += size_;
        manifest_ += ContentHashText(hash_) + " " + std::to_string(size_) + " " + entry_ + "\n";
        Expect(State::NameLength, 2);
    }

    std::string folder_;
    // A reference to the caller's name, which must outlive the writer.
    const std::string& name_;
    State state_ = State::NameLength;
    size_t want_ = 2;
    std::string field_;
    std::string entry_;
    mode_t mode_ = 0600;
    uint64_t left_ = 0;
    uint64_t size_ = 0;
    std::string hash_;
    std::optional<ContentHasher> hasher_;
    uint64_t limit_;
    uint64_t total_ = 0;
    bool ended_ = false;
    std::string path_;
    UniqueFd file_;
    std::string manifest_;
};

struct DStreamFree {
    void operator()(ZSTD_DStream* d) const { ZSTD_freeDStream(d); }
};

}  // namespace

// Reads only the head; the compressed stream is not touched.
RuntimePackHeader ReadRuntimeHeader(int fd, uint64_t offset, uint64_t size,
                                    const std::string& name) {
    if (size < kRuntimeHeaderSize)
        Damaged(name, "is too short");
    unsigned char bytes[kRuntimeHeaderSize];
    ReadExactAt(fd, offset, bytes, sizeof bytes, name);
    if (std::memcmp(bytes, kRuntimeMagic, sizeof kRuntimeMagic) != 0)
        Damaged(name, "is not a runtime pack");
    RuntimePackHeader header;
    header.libc.major = static_cast<unsigned>(Le(bytes + 8, 4));
    header.libc.minor = static_cast<unsigned>(Le(bytes + 12, 4));
    header.id.assign(reinterpret_cast<const char*>(bytes + kRuntimeIdOffset), kRuntimeIdLength);
    // Only lowercase hex digits are accepted, since this name becomes a folder name under the
    // cache root and so may hold no slash or dot.
    for (char c : header.id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            Damaged(name, "has no valid name");
    }
    header.unpackedSize = Le(bytes + kRuntimeIdOffset + kRuntimeIdLength, 8);
    return header;
}

void UnpackRuntime(int fd, uint64_t offset, uint64_t size, const RuntimePackHeader& header,
                   const std::string& name, const std::string& folder) {
    std::unique_ptr<ZSTD_DStream, DStreamFree> stream(ZSTD_createDStream());
    if (!stream)
        throw Error("Cannot unpack the viewer's runtime: out of memory");
    // The packer's window is 2^27 bytes; nothing larger is accepted.
    ZSTD_DCtx_setParameter(stream.get(), ZSTD_d_windowLogMax, 27);

    EntryWriter writer(folder, name, header.unpackedSize);
    std::vector<char> in(ZSTD_DStreamInSize());
    std::vector<char> out(ZSTD_DStreamOutSize());
    uint64_t at = offset + kRuntimeHeaderSize;
    const uint64_t end = offset + size;
    // Stays nonzero until the decoder reports a finished frame, because ZSTD_decompressStream
    // returns 0 only once a frame is complete and flushed.
    size_t last = 1;
    while (at < end) {
        const size_t want = std::min<uint64_t>(in.size(), end - at);
        ReadExactAt(fd, at, reinterpret_cast<unsigned char*>(in.data()), want, name);
        at += want;
        ZSTD_inBuffer input{in.data(), want, 0};
        while (input.pos < input.size) {
            // Only one frame is accepted, and input left over after it finishes means the pack is
            // damaged.
            if (last == 0)
                Damaged(name, "has bytes after its end");
            ZSTD_outBuffer output{out.data(), out.size(), 0};
            last = ZSTD_decompressStream(stream.get(), &output, &input);
            if (ZSTD_isError(last))
                Damaged(name, std::string("cannot be unpacked (") + ZSTD_getErrorName(last) + ")");
            writer.Take(out.data(), output.pos);
        }
    }
    // What the decoder still holds once all input is in.
    while (last != 0) {
        ZSTD_inBuffer input{nullptr, 0, 0};
        ZSTD_outBuffer output{out.data(), out.size(), 0};
        last = ZSTD_decompressStream(stream.get(), &output, &input);
        if (ZSTD_isError(last))
            Damaged(name, std::string("cannot be unpacked (") + ZSTD_getErrorName(last) + ")");
        // No output and no end means the decoder needs input that the pack does not have.
        if (output.pos == 0 && last != 0)
            Damaged(name, "is cut short");
        writer.Take(out.data(), output.pos);
    }
    writer.End();
    // A pack without files would leave an empty manifest, which IsWholeRuntime refuses, so the
    // pack is refused here.
    if (writer.Manifest().empty())
        Damaged(name, "holds no files");
    // Each file already fit the limit; this catches a stream that holds fewer bytes than it
    // announced.
    if (writer.Total() != header.unpackedSize)
        Damaged(name, "does not hold the files its head announces");

    // The manifest is written after all files, so a folder with a manifest had all its files
    // written and checked.
    const std::string manifest = JoinPath(folder, kRuntimeManifestName);
    UniqueFd file(
        open(manifest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.Valid())
        ThrowSystemError("Cannot create", manifest, errno);
    WriteAll(file.Get(), writer.Manifest().data(), writer.Manifest().size(), manifest);
    if (file.Close() != 0)
        ThrowSystemError("Cannot write", manifest, errno);
}

// Returns false rather than raising for a missing, odd or mismatching manifest or file. Sizes
// compares each listed file's size; Content also hashes each file.
bool IsWholeRuntime(const std::string& folder, RuntimeCheck check) {
    const std::string manifest = JoinPath(folder, kRuntimeManifestName);
    UniqueFd file(open(manifest.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!file.Valid() || fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        st.st_size > static_cast<off_t>(kMaxManifest))
        return false;
    std::string text(static_cast<size_t>(st.st_size), '\0');
    try {
        ReadExactAt(file.Get(), 0, reinterpret_cast<unsigned char*>(text.data()), text.size(),
                    manifest);
    } catch (const Error&) {
        return false;
    }
    std::vector<char> buffer;
    size_t start = 0;
    while (start < text.size()) {
        const size_t newline = text.find('\n', start);
        // A last line without a newline makes the manifest incomplete.
        if (newline == std::string::npos)
            return false;
        const std::string line = text.substr(start, newline - start);
        start = newline + 1;
        // "<hash> <size> <name>"
        if (line.size() < kContentHashTextSize + 4 || line[kContentHashTextSize] != ' ')
            return false;
        const std::string hash = line.substr(0, kContentHashTextSize);
        const size_t sizeAt = kContentHashTextSize + 1;
        const size_t space = line.find(' ', sizeAt);
        if (space == std::string::npos || space == sizeAt)
            return false;
        const std::string entry = line.substr(space + 1);
        if (!IsSafeEntryName(entry))
            return false;
        char* endp = nullptr;
        const unsigned long long expected = std::strtoull(line.c_str() + sizeAt, &endp, 10);
        // strtoull must stop exactly at the space, so a size such as "12a" fails.
        if (endp != line.c_str() + space)
            return false;
        // O_NOFOLLOW refuses a link as the file's final name.
        UniqueFd part(open(JoinPath(folder, entry).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat est;
        if (!part.Valid() || fstat(part.Get(), &est) != 0 || !S_ISREG(est.st_mode) ||
            static_cast<unsigned long long>(est.st_size) != expected)
            return false;
        if (check == RuntimeCheck::Sizes)
            continue;
        ContentHasher hasher;
        buffer.resize(1 << 20);
        for (uint64_t at = 0; at < expected;) {
            const ssize_t n = ReadFullyAt(part.Get(), buffer.data(), buffer.size(), at);
            // A file shorter than its manifest size, or a read error, ends the check.
            if (n <= 0)
                return false;
            hasher.Add(buffer.data(), static_cast<size_t>(n));
            at += static_cast<uint64_t>(n);
        }
        if (ContentHashText(hasher.Bytes()) != hash)
            return false;
    }
    return true;
}

}  // namespace kn
