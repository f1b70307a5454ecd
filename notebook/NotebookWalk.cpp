/*
 * Reads a notebook file as nested packs, each an entry count followed by entries of name length,
 * name, declared size and compressed data. Walker reads each entry's header, checks the name and
 * size against the rules, and inflates its data: whole through libdeflate when it is small enough,
 * otherwise streamed through zlib. While it inflates it checks line lengths, the declared size and
 * ratios of inflated to packed bytes. The entry named as the image pack is walked as a pack of its
 * own, inflated a few pieces ahead on a second thread by InflateAhead. With a target, unpacked
 * entries go into files in the target's folders; the sizes and images are gathered in the result.
 */
#include "notebook/NotebookWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "notebook/EntryFile.h"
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

// DataWhole skips EntryData's per-entry ratio check, which only fires past
// kNotebookBombFloorBytes; an entry taken whole stays at or under that floor, so the skipped check
// could never have fired.
static_assert(kWholeInflateLimit <= kNotebookBombFloorBytes);

[[noreturn]] void ThrowReadError(const std::string& what, const std::string& path, int err) {
    throw PackError(PackError::Kind::Read, SystemErrorText(what, path, err), std::strerror(err));
}

// The bytes a reader pulls from: the notebook file, an entry's inflated data, or the pieces
// inflated ahead.
class Source {
public:
    virtual ~Source() = default;
    // Up to n bytes; 0 only at the end.
    virtual size_t Read(unsigned char* out, size_t n) = 0;
};

class FileSource : public Source {
public:
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat and the regular-file
    // check then refuse it.
    explicit FileSource(const std::string& path) : path_(path) {
        fd_ = UniqueFd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct stat st;
        if (!fd_.Valid() || fstat(fd_.Get(), &st) != 0) {
            ThrowReadError("Cannot read", path, errno);
        }
        if (!S_ISREG(st.st_mode)) {
            throw PackError(PackError::Kind::Read,
                            "Cannot unpack \"" + path + "\": it is not a regular file",
                            "it is not a regular file");
        }
        // The packed size, the base of the whole-notebook ratio in Walker::Inflated.
        size_ = static_cast<uint64_t>(st.st_size);
    }
    uint64_t Size() const { return size_; }
    size_t Read(unsigned char* out, size_t n) override {
        const ssize_t got = ReadSome(fd_.Get(), out, n);
        if (got < 0) {
            ThrowReadError("Cannot read", path_, errno);
        }
        return static_cast<size_t>(got);
    }

private:
    // Held by reference: the string passed in must outlive the source, as WalkNotebook's argument
    // does.
    const std::string& path_;
    UniqueFd fd_;
    uint64_t size_ = 0;
};

// A buffer in front of a source: an entry's stream takes the bytes it needs and leaves the
// rest for what follows it.
class Buffered {
public:
    explicit Buffered(Source& source) : source_(source) {}
    // Refills only once every buffered byte is consumed, taking whatever one Read gives; an empty
    // result means the source has ended.
    std::pair<const unsigned char*, size_t> Peek() {
        if (begin_ == end_) {
            begin_ = 0;
            end_ = source_.Read(buffer_.data(), buffer_.size());
        }
        return {buffer_.data() + begin_, end_ - begin_};
    }
    // At least n unread bytes in one piece, or all that are left when fewer are.
    std::pair<const unsigned char*, size_t> PeekAtLeast(size_t n) {
        // Unread bytes move to the front and the buffer grows to n if needed, and never shrinks.
        // With begin 60000, end 65536 and n 100000, 5536 bytes move down and reading goes on until
        // 100000 are held or the source ends.
        if (end_ - begin_ < n) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
            if (buffer_.size() < n) {
                buffer_.resize(n);
            }
            while (end_ < n) {
                const size_t got = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
                if (got == 0) {
                    break;
                }
                end_ += got;
            }
        }
        return {buffer_.data() + begin_, end_ - begin_};
    }
    void Consume(size_t n) { begin_ += n; }
    // False when the source ends first; what was there has been consumed.
    bool ReadExact(unsigned char* out, size_t n) {
        while (n > 0) {
            const auto [data, available] = Peek();
            if (available == 0) {
                return false;
            }
            const size_t take = std::min(available, n);
            std::memcpy(out, data, take);
            Consume(take);
            out += take;
            n -= take;
        }
        return true;
    }

private:
    Source& source_;
    std::vector<unsigned char> buffer_ = std::vector<unsigned char>(pack::kChunkSize);
    size_t begin_ = 0;
    size_t end_ = 0;
};

// Where the checks of an entry's data report: a refusal (which raises) and the bytes inflated.
class Checks {
public:
    // Walker implements these to raise Damaged and to count bytes; InflateAhead's Quiet raises a
    // Refused instead, so that the problem is carried over to the reader's thread.
    virtual ~Checks() = default;
    [[noreturn]] virtual void Refuse(const std::string& problem) const = 0;
    virtual void Inflated(size_t bytes) = 0;
};

// The inflated data of one entry, streamed through zlib, checked as it comes: also the source
// of the pack it may hold.
class EntryData : public Source {
public:
    EntryData(Checks& walker, Buffered& in, int64_t declared, std::string named)
        : walker_(walker), in_(in), declared_(declared), named_(std::move(named)) {}
    size_t Read(unsigned char* out, size_t n) override;
    // Inflates what is left and checks that it makes the declared size.
    void Finish();

private:
    Checks& walker_;
    Buffered& in_;
    // The size stored in the entry's header; produced_ counts inflated bytes and consumed_ the
    // packed bytes taken, for the per-entry ratio.
    int64_t declared_;
    std::string named_;
    Inflater inflater_;
    int64_t produced_ = 0;
    int64_t consumed_ = 0;
    bool ended_ = false;
    // Starts as NeedInput, so input that is empty before the first inflate is refused as a
    // truncated pack.
    Inflater::Status status_ = Inflater::Status::NeedInput;
};

// A stored name as text for a message, control characters shown as "?".
std::string Printable(std::string text) {
    // Bytes of 0x80 and above stay, so UTF-8 names keep their letters; only a control byte, such
    // as a line break, is replaced.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = '?';
        }
    }
    return text;
}

// The data of an entry inflated on a thread of its own into a few pieces ahead of its reader.
// What the inflating thread finds wrong is raised to the reader, through its checks, when the
// reader comes to it; the reader's checks count the bytes as it takes them.
class InflateAhead : public Source {
public:
    // quiet_ is declared before data_, so it is made before data_ is given it. The thread reads
    // from `in`, which the caller must leave alone until this object is destroyed.
    InflateAhead(Checks& checks, Buffered& in, int64_t declared, std::string named)
        : checks_(checks), data_(quiet_, in, declared, std::move(named)) {
        thread_ = std::thread([this] { Produce(); });
    }
    // Stops the inflating thread and waits for it: the pack's reader is the caller's again.
    ~InflateAhead() {
        {
            // Produce looks at stopping_ only while it waits for room, so a piece it is filling is
            // finished before the thread returns. join also returns at once when the thread
            // already ended through Done.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    InflateAhead(const InflateAhead&) = delete;
    InflateAhead& operator=(const InflateAhead&) = delete;

    size_t Read(unsigned char* out, size_t n) override {
        std::unique_lock lock(mutex_);
        // Ready pieces are handed out before the end is reported, so the reader gets every good
        // byte before any failure.
        changed_.wait(lock, [this] { return !ready_.empty() || done_; });
        if (ready_.empty()) {
            if (failure_) {
                std::rethrow_exception(failure_);
            }
            if (!problem_.empty()) {
                // The reader's checks raise the problem as its own refusal.
                checks_.Refuse(problem_);
            }
            return 0;
        }
        Piece& piece = ready_.front();
        const size_t take = std::min(n, piece.size - taken_);
        std::memcpy(out, piece.bytes.data() + taken_, take);
        taken_ += take;
        // A used-up piece's buffer is kept in free_ for reuse, and the producer is woken because a
        // slot has opened.
        if (taken_ == piece.size) {
            free_.push_back(std::move(piece.bytes));
            ready_.pop_front();
            taken_ = 0;
            lock.unlock();
            changed_.notify_all();
        } else {
            lock.unlock();
        }
        // Counted on the reader's thread, outside the lock, as bytes are taken. Quiet::Inflated
        // counts nothing, so each byte is counted once.
        checks_.Inflated(take);
        return take;
    }

    // Takes what is left, and raises what the inflating thread found wrong.
    void Finish() {
        // Draining to the end raises whatever the thread found after the last entry the inner walk
        // needed, such as a size that does not match.
        std::vector<unsigned char> scratch(pack::kChunkSize);
        while (Read(scratch.data(), scratch.size()) > 0) {
        }
    }

private:
    static constexpr size_t kPieceSize = size_t{1} << 20;
    // At most four 1 MiB pieces wait, so the thread runs no more than 4 MiB ahead, plus the piece
    // it is filling.
    static constexpr size_t kPiecesAhead = 4;

    // The inflating thread's checks: a refusal goes to the reader as a problem.
    struct Refused {
        std::string problem;
    };
    class Quiet : public Checks {
    public:
        [[noreturn]] void Refuse(const std::string& problem) const override {
            throw Refused{problem};
        }
        void Inflated(size_t) override {}
    };

    struct Piece {
        std::vector<unsigned char> bytes;
        size_t size = 0;
    };

    void Produce() {
        try {
            for (;;) {
                std::vector<unsigned char> bytes;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock,
                                  [this] { return ready_.size() < kPiecesAhead || stopping_; });
                    if (stopping_) {
                        return;
                    }
                    if (!free_.empty()) {
                        bytes = std::move(free_.back());
                        free_.pop_back();
                    }
                }
                // A reused buffer already has this size; a fresh one is allocated here.
                bytes.resize(kPieceSize);
                size_t size = 0;
                // One EntryData::Read gives what a single inflate produced, so the loop keeps
                // reading to fill the piece.
                while (size < bytes.size()) {
                    const size_t got = data_.Read(bytes.data() + size, bytes.size() - size);
                    if (got == 0) {
                        break;
                    }
                    size += got;
                }
                // A short piece means data_ returned 0. When the data ends exactly at a piece's
                // end, the next pass fills nothing, pushes no piece and ends.
                const bool end = size < bytes.size();
                if (size > 0) {
                    std::lock_guard lock(mutex_);
                    ready_.push_back({std::move(bytes), size});
                }
                changed_.notify_all();
                if (end) {
                    break;
                }
            }
            // Checks that the inflated size matches the declared one. Done with neither a failure
            // nor a problem makes the reader's last Read return 0.
            data_.Finish();
            Done({}, {});
        } catch (const Refused& refused) {
            Done({}, refused.problem);
        } catch (...) {
            Done(std::current_exception(), {});
        }
    }

    // The return on stopping_ skips this, because the destructor waits through join and not on
    // done_.
    void Done(std::exception_ptr failure, std::string problem) {
        {
            std::lock_guard lock(mutex_);
            failure_ = std::move(failure);
            problem_ = std::move(problem);
            done_ = true;
        }
        changed_.notify_all();
    }

    Checks& checks_;
    Quiet quiet_;
    EntryData data_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Piece> ready_;
    std::vector<std::vector<unsigned char>> free_;
    size_t taken_ = 0;
    bool done_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::string problem_;
    // Last: started once everything it uses is made.
    std::thread thread_;
};

// A descriptor for the folder, handed to each EntryFile; it is raised as a Write error because the
// folder is where the unpack writes.
UniqueFd OpenFolder(const std::string& folder) {
    UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) {
        const int err = errno;
        throw PackError(PackError::Kind::Write,
                        SystemErrorText("Cannot open the folder", folder, err), std::strerror(err));
    }
    return fd;
}

// Walks the outer pack and the image pack inside it, gathering the result. With a target, it
// writes unpacked entries into entriesFolder and images into imagesFolder.
class Walker : public Checks {
public:
    Walker(const std::string& path, uint64_t packedBytes, const NotebookRules& rules,
           const NotebookWalkTarget* target)
        : path_(path), rules_(rules), target_(target) {
        result_.packedBytes = packedBytes;
        if (target_) {
            // Both folders are opened at once, so a folder that cannot be opened fails before any
            // entry is read.
            entriesFd_ = OpenFolder(target_->entriesFolder);
            imagesFd_ = OpenFolder(target_->imagesFolder);
        }
    }

    [[noreturn]] void Refuse(const std::string& problem) const override {
        // While the image pack's entries are walked, within_ names the image pack, so a refusal
        // reads '"<image pack>": entry 3 (...) has a negative size (-1)'.
        const std::string full = within_ + problem;
        throw PackError(PackError::Kind::Damaged, "Cannot unpack \"" + path_ + "\": " + full, full);
    }

    // Counts bytes inflated, before they are used.
    void Inflated(size_t bytes) override {
        // The image pack's own inflated bytes and those of the entries inside it are both added,
        // each against the file's size.
        result_.inflatedBytes += bytes;
        if (InflatesLikeABomb(result_.inflatedBytes, result_.packedBytes)) {
            Refuse("its entries inflate to more than " + std::to_string(kBombRatio) +
                   " times its " + std::to_string(result_.packedBytes) + " bytes");
        }
    }

    // The entries of a pack; `inner`: the image pack's.
    void Walk(Buffered& in, bool inner) {
        // A count of zero or below walks no entry. Entries are numbered from 1 in messages.
        const int32_t count = ReadInt32(in, "its entry count");
        for (int32_t index = 1; index <= count; ++index) {
            Entry(in, index, inner);
        }
    }

    const NotebookWalkResult& Result() const { return result_; }

private:
    int32_t ReadInt32(Buffered& in, const std::string& what) {
        unsigned char field[pack::kFieldSize];
        if (!in.ReadExact(field, sizeof field)) {
            Refuse("the pack ends inside " + what);
        }
        return pack::GetInt32(field);
    }

    void Entry(Buffered& in, int32_t index, bool inner) {
        const std::string entry = "entry " + std::to_string(index);
        const int32_t nameLength = ReadInt32(in, "the name length of " + entry);
        // The length is bounded before the name is allocated, so a damaged length cannot cause a
        // huge allocation.
        if (nameLength <= 0 || nameLength > pack::kMaxNameLength) {
            Refuse("the name length of " + entry + " (" + std::to_string(nameLength) +
                   ") is not that of a file name");
        }
        std::string stored(static_cast<size_t>(nameLength), '\0');
        if (!in.ReadExact(reinterpret_cast<unsigned char*>(stored.data()), stored.size())) {
            Refuse("the pack ends inside the name of " + entry);
        }
        // The name is stored in CP1251 and compared, ruled and reported in UTF-8; both forms must
        // pass as bare file names.
        const std::string name = Cp1251ToUtf8(stored);
        const std::string named = entry + " (\"" + Printable(name) + "\")";
        const int32_t size = ReadInt32(in, "the size of " + named);
        if (size < 0) {
            Refuse(named + " has a negative size (" + std::to_string(size) + ")");
        }
        const auto& ruleFor = inner ? rules_.imageRule : rules_.entryRule;
        // The rule set of the pack being walked, chosen by name; with no rule function the default
        // EntryRule applies.
        const EntryRule rule = ruleFor ? ruleFor(name) : EntryRule{};
        if (size > rule.maxSize) {
            Refuse(named + " holds " + std::to_string(size) + " bytes, more than the " +
                   std::to_string(rule.maxSize) + " it may hold");
        }
        if (!IsBareFileName(stored) || !IsBareFileName(name)) {
            Refuse("the name of " + named + " is not a bare file name");
        }
        // The image pack is opened only in the outer pack, so an entry of that name inside the
        // image pack is plain data. Its own size is not added to writtenBytes; only its entries'
        // sizes are.
        if (!inner && rule.unpack && !rules_.imagePack.empty() && name == rules_.imagePack) {
            ImagePack(in, size, named);
            return;
        }
        std::optional<EntryFile> file;
        if (rule.unpack) {
            // Declared sizes are summed even with no target, which is what SurveyNotebook weighs
            // against the free space.
            result_.writtenBytes += static_cast<uint64_t>(size);
            if (target_ && inner) {
                // Images are named by their index ("image-0", "image-1", ...), so stored names
                // that repeat do not meet on disk.
                file.emplace(imagesFd_.Get(), target_->imagesFolder,
                             "image-" + std::to_string(result_.images.size()));
            } else if (target_) {
                file.emplace(entriesFd_.Get(), target_->entriesFolder, name);
            }
        }
        Data(in, size, named, rule, file ? &*file : nullptr);
        if (file) {
            // Commit comes only after the data has passed every check.
            file->Commit();
        }
        if (file && inner) {
            // A file is only made with a target, so target_ is set here. The key is the image's
            // index in images, as in its file name; the image is stored with the count of image
            // packs so far, which is 1 for the first.
            const int key = static_cast<int>(result_.images.size());
            result_.images.push_back({name, file->Path(), result_.imagePacks});
            if (target_->imageWritten) {
                target_->imageWritten(key, result_.images.back().path);
            }
        }
    }

    // The image pack, walked into as it is inflated: on a thread of its own, a few pieces ahead
    // of the walk through its entries, so that the two inflates run side by side.
    void ImagePack(Buffered& in, int32_t size, const std::string& named) {
        ++result_.imagePacks;
        // Until data is destroyed, whether the walk returns or raises, the thread reads from `in`;
        // its destructor stops the thread before `in` is used again.
        InflateAhead data(*this, in, size, named);
        Buffered images(data);
        within_ = "\"" + rules_.imagePack + "\": ";
        Walk(images, true);
        // Cleared before Finish, so a fault in the image pack's own data is told about the outer
        // entry, without the prefix.
        within_.clear();
        data.Finish();
    }

    // The data of an entry through its checks into file (or nowhere).
    void Data(Buffered& in, int32_t size, const std::string& named, const EntryRule& rule,
              EntryFile* file) {
        if (DataWhole(in, size, named, rule, file)) {
            return;
        }
        EntryData data(*this, in, size, named);
        // Line lengths are checked before each chunk is written, so a chunk that is refused is
        // never written.
        LineMeter lines(rule.maxLineLength);
        for (;;) {
            const size_t n = data.Read(chunk_.data(), chunk_.size());
            if (n == 0) {
                break;
            }
            if (!lines.Take(chunk_.data(), n)) {
                LongLine(named, rule);
            }
            if (file) {
                Write(*file, chunk_.data(), n);
            }
        }
        data.Finish();
    }

    // An entry of up to kWholeInflateLimit bytes inflated whole by libdeflate; false, with
    // nothing taken or written, when libdeflate does not take it whole (a damaged stream among
    // them): Data then streams it through zlib, which tells what is wrong.
    bool DataWhole(Buffered& in, int32_t size, const std::string& named, const EntryRule& rule,
                   EntryFile* file) {
        if (size > kWholeInflateLimit) {
            return false;
        }
        const auto n = static_cast<size_t>(size);
        // May grow the buffer to WholeInputBudget(size). When the inflate fails, nothing is
        // consumed, and the same bytes go to zlib.
        const auto [data, available] = in.PeekAtLeast(WholeInputBudget(size));
        const std::optional<size_t> used = whole_.Inflate(data, available, n);
        if (!used) {
            return false;
        }
        LineMeter lines(rule.maxLineLength);
        if (!lines.Take(whole_.Data(), n)) {
            LongLine(named, rule);
        }
        // Counted only after the line check, as the streamed path counts each chunk after
        // inflating it.
        Inflated(n);
        // Only the packed bytes the stream used are consumed; what follows stays for the next
        // entry's header.
        in.Consume(*used);
        if (file) {
            Write(*file, whole_.Data(), n);
        }
        return true;
    }

    void Write(EntryFile& file, const unsigned char* data, size_t size) {
        // Counted across all entries and checked before the write, so the write that would pass
        // the limit is never made. A limit of 8 MiB reads "8.0 MB".
        written_ += size;
        if (written_ > target_->writeLimit) {
            char limit[32];
            std::snprintf(limit, sizeof limit, "%.1f MB",
                          static_cast<double>(target_->writeLimit) / (1 << 20));
            const std::string problem =
                "it needs more than the " + std::string(limit) + " free beside the reserve";
            throw PackError(PackError::Kind::NoSpace, "Cannot unpack \"" + path_ + "\": " + problem,
                            problem);
        }
        file.Write(data, size);
    }

    [[noreturn]] void LongLine(const std::string& named, const EntryRule& rule) const {
        Refuse(named + " holds a line longer than " + std::to_string(rule.maxLineLength) +
               " bytes");
    }

    const std::string& path_;
    const NotebookRules& rules_;
    const NotebookWalkTarget* target_;
    UniqueFd entriesFd_;
    UniqueFd imagesFd_;
    NotebookWalkResult result_;
    uint64_t written_ = 0;
    std::string within_;
    std::vector<unsigned char> chunk_ = std::vector<unsigned char>(pack::kChunkSize);
    // Reused for every entry taken whole, as chunk_ is for every streamed chunk.
    WholeEntryInflater whole_;
};

size_t EntryData::Read(unsigned char* out, size_t n) {
    while (!ended_) {
        const auto [data, available] = in_.Peek();
        // Only NeedInput with no bytes left counts as truncation; with any other status Inflate is
        // still called on empty input.
        if (available == 0 && status_ == Inflater::Status::NeedInput) {
            walker_.Refuse("the pack ends inside the data of " + named_);
        }
        const Inflater::Result r = inflater_.Inflate(data, available, out, n);
        // Only the bytes the inflater used are consumed, so bytes after the end of the stream stay
        // for the next entry.
        in_.Consume(r.consumed);
        consumed_ += static_cast<int64_t>(r.consumed);
        status_ = r.status;
        if (status_ == Inflater::Status::Damaged) {
            walker_.Refuse("the data of " + named_ + " is damaged (" + inflater_.LastProblem() +
                           ")");
        }
        produced_ += static_cast<int64_t>(r.produced);
        // Refused as soon as the data passes the declared size, so a false size cannot make an
        // entry inflate without bound.
        if (produced_ > declared_) {
            walker_.Refuse("the data of " + named_ + " is longer than its stored size of " +
                           std::to_string(declared_) + " bytes");
        }
        walker_.Inflated(r.produced);
        // The per-entry ratio applies only past the floor, so a small entry that packs very
        // tightly, such as a run of spaces, is not refused.
        if (produced_ > kNotebookBombFloorBytes && produced_ > kBombRatio * consumed_) {
            walker_.Refuse("the data of " + named_ + " inflates to more than " +
                           std::to_string(kBombRatio) + " times its packed size");
        }
        ended_ = status_ == Inflater::Status::StreamEnd;
        // A pass that produced nothing and did not end loops again for more input; after StreamEnd
        // the next call returns 0.
        if (r.produced > 0) {
            return r.produced;
        }
    }
    return 0;
}

void EntryData::Finish() {
    if (!ended_) {
        std::vector<unsigned char> scratch(pack::kChunkSize);
        while (Read(scratch.data(), scratch.size()) > 0) {
        }
    }
    // Catches data that ends short: a stored size of 100 with a stream ending at 90 gives "holds
    // 90 bytes instead of its stored size of 100".
    if (produced_ != declared_) {
        walker_.Refuse("the data of " + named_ + " holds " + std::to_string(produced_) +
                       " bytes instead of its stored size of " + std::to_string(declared_));
    }
}

}  // namespace

NotebookWalkResult WalkNotebook(const std::string& notebookPath, const NotebookRules& rules,
                                const NotebookWalkTarget* target) {
    // The file's size is taken before the walk, as the packed size for the ratios. Only the outer
    // pack's count of entries is read, so bytes after its last entry are never looked at.
    FileSource file(notebookPath);
    Buffered in(file);
    Walker walker(notebookPath, file.Size(), rules, target);
    walker.Walk(in, false);
    return walker.Result();
}

}  // namespace kn
