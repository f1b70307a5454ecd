#include "notebook/NotebookSurvey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "notebook/PackLayout.h"
#include "notebook/ZStream.h"
#include "platform/base/CodePage.h"
#include "platform/base/FileIo.h"
#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"

namespace kn {
namespace {

[[noreturn]] void Damaged(const std::string& path, const std::string& problem) {
    throw PackError(PackError::Kind::Damaged, "Cannot unpack \"" + path + "\": " + problem,
                    problem);
}

std::string Megabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

class Source {
public:
    virtual ~Source() = default;
    // Up to n bytes; 0 only at the end.
    virtual size_t Read(unsigned char* out, size_t n) = 0;
};

class FileSource : public Source {
public:
    FileSource(const std::string& path, int64_t& size) : path_(path) {
        fd_ = UniqueFd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct stat st;
        if (!fd_.Valid() || fstat(fd_.Get(), &st) != 0) {
            const int err = errno;
            throw PackError(PackError::Kind::Read, SystemErrorText("Cannot read", path, err),
                            std::strerror(err));
        }
        if (!S_ISREG(st.st_mode)) {
            throw PackError(PackError::Kind::Read,
                            "Cannot unpack \"" + path + "\": it is not a regular file",
                            "it is not a regular file");
        }
        size = st.st_size;
    }
    size_t Read(unsigned char* out, size_t n) override {
        const ssize_t got = ReadSome(fd_.Get(), out, n);
        if (got < 0) {
            const int err = errno;
            throw PackError(PackError::Kind::Read, SystemErrorText("Cannot read", path_, err),
                            std::strerror(err));
        }
        return static_cast<size_t>(got);
    }

private:
    const std::string& path_;
    UniqueFd fd_;
};

// A buffer in front of a source: an entry's stream takes the bytes it needs and leaves the
// rest for what follows it.
class Buffered {
public:
    explicit Buffered(Source& source) : source_(source) {}
    std::pair<const unsigned char*, size_t> Peek() {
        if (begin_ == end_) {
            begin_ = 0;
            end_ = source_.Read(buffer_.data(), buffer_.size());
        }
        return {buffer_.data() + begin_, end_ - begin_};
    }
    void Consume(size_t n) { begin_ += n; }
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

class Survey;

// The inflated data of one entry, as a source for the pack it may hold.
class EntryData : public Source {
public:
    EntryData(Survey& survey, Buffered& in, int64_t declared, std::string named)
        : survey_(survey), in_(in), declared_(declared), named_(std::move(named)) {}
    size_t Read(unsigned char* out, size_t n) override;
    // Inflates what is left and checks that it makes the declared size.
    void Finish();

private:
    Survey& survey_;
    Buffered& in_;
    int64_t declared_;
    std::string named_;
    Inflater inflater_;
    int64_t produced_ = 0;
    bool ended_ = false;
    Inflater::Status status_ = Inflater::Status::NeedInput;
};

class Survey {
public:
    Survey(const std::string& path, int64_t packedBytes, const NotebookSurveyRules& rules)
        : path_(path), packedBytes_(packedBytes), rules_(rules) {}

    [[noreturn]] void Refuse(const std::string& problem) const {
        Damaged(path_, within_ + problem);
    }

    void Inflated(size_t bytes) {
        result_.inflatedBytes += bytes;
        const uint64_t total = result_.inflatedBytes;
        if (InflatesLikeABomb(total, static_cast<uint64_t>(packedBytes_))) {
            Damaged(path_, "its entries inflate to more than " + std::to_string(kBombRatio) +
                               " times its " + std::to_string(packedBytes_) + " bytes");
        }
    }

    // The entries of a pack; `inner`: the image pack's.
    void Walk(Buffered& in, bool inner) {
        const int32_t count = ReadInt32(in, "its entry count");
        for (int32_t index = 1; index <= count; ++index) {
            Entry(in, index, inner);
        }
    }

    const NotebookSurveyResult& Result() const { return result_; }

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
        if (nameLength <= 0 || nameLength > pack::kMaxNameLength) {
            Refuse("the name length of " + entry + " (" + std::to_string(nameLength) +
                   ") is not that of a file name");
        }
        std::string stored(static_cast<size_t>(nameLength), '\0');
        if (!in.ReadExact(reinterpret_cast<unsigned char*>(stored.data()), stored.size())) {
            Refuse("the pack ends inside the name of " + entry);
        }
        const std::string name = Cp1251ToUtf8(stored);
        const std::string named = entry + " (\"" + Printable(name) + "\")";
        const int32_t size = ReadInt32(in, "the size of " + named);
        if (size < 0) {
            Refuse(named + " has a negative size (" + std::to_string(size) + ")");
        }
        const auto& ruleFor = inner ? rules_.imageRule : rules_.entryRule;
        const EntryRule rule = ruleFor ? ruleFor(name) : EntryRule{};
        if (size > rule.maxSize) {
            Refuse(named + " holds " + std::to_string(size) + " bytes, more than the " +
                   std::to_string(rule.maxSize) + " it may hold");
        }
        if (rule.unpack) {
            result_.writtenBytes += static_cast<uint64_t>(size);
        }
        EntryData data(*this, in, size, named);
        if (!inner && rule.unpack && !rules_.imagePack.empty() && name == rules_.imagePack) {
            Buffered images(data);
            within_ = "\"" + rules_.imagePack + "\": ";
            Walk(images, true);
            within_.clear();
        }
        data.Finish();
    }

    static std::string Printable(std::string text) {
        for (char& c : text) {
            if (static_cast<unsigned char>(c) < 0x20) {
                c = '?';
            }
        }
        return text;
    }

    const std::string& path_;
    int64_t packedBytes_;
    const NotebookSurveyRules& rules_;
    NotebookSurveyResult result_;
    std::string within_;
};

size_t EntryData::Read(unsigned char* out, size_t n) {
    while (!ended_) {
        const auto [data, available] = in_.Peek();
        if (available == 0 && status_ == Inflater::Status::NeedInput) {
            survey_.Refuse("the pack ends inside the data of " + named_);
        }
        const Inflater::Result r = inflater_.Inflate(data, available, out, n);
        in_.Consume(r.consumed);
        status_ = r.status;
        if (status_ == Inflater::Status::Damaged) {
            survey_.Refuse("the data of " + named_ + " is damaged (" + inflater_.LastProblem() +
                           ")");
        }
        produced_ += static_cast<int64_t>(r.produced);
        if (produced_ > declared_) {
            survey_.Refuse("the data of " + named_ + " is longer than its stored size of " +
                           std::to_string(declared_) + " bytes");
        }
        survey_.Inflated(r.produced);
        ended_ = status_ == Inflater::Status::StreamEnd;
        if (r.produced > 0) {
            return r.produced;
        }
    }
    return 0;
}

void EntryData::Finish() {
    std::vector<unsigned char> scratch(pack::kChunkSize);
    while (Read(scratch.data(), scratch.size()) > 0) {
    }
    if (produced_ != declared_) {
        survey_.Refuse("the data of " + named_ + " holds " + std::to_string(produced_) +
                       " bytes instead of its stored size of " + std::to_string(declared_));
    }
}

uint64_t FreeBytes(const std::string& folder) {
    struct statvfs st;
    if (statvfs(folder.c_str(), &st) != 0) {
        return UINT64_MAX;  // unknown: the writes themselves will tell
    }
    return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

}  // namespace

NotebookSurveyResult SurveyNotebook(const std::string& notebookPath, const std::string& folder,
                                    const NotebookSurveyRules& rules,
                                    const FreeSpaceFunction& freeSpace) {
    int64_t packedBytes = 0;
    FileSource file(notebookPath, packedBytes);
    Buffered in(file);
    Survey survey(notebookPath, packedBytes, rules);
    survey.Walk(in, false);
    const NotebookSurveyResult result = survey.Result();
    const uint64_t free = freeSpace ? freeSpace(folder) : FreeBytes(folder);
    const uint64_t usable = free > kCacheReserveBytes ? free - kCacheReserveBytes : 0;
    if (result.writtenBytes > usable) {
        const std::string problem = "it needs " + Megabytes(result.writtenBytes) + " and only " +
                                    Megabytes(free) + " are free, " +
                                    Megabytes(kCacheReserveBytes) + " of which stay in reserve";
        throw PackError(PackError::Kind::NoSpace,
                        "Cannot unpack into \"" + folder + "\": " + problem, problem);
    }
    return result;
}

}  // namespace kn
