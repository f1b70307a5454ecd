// Writes the viewer's runtime pack at build time (see RuntimePackFormat.h):
//   kn_runtime_packer OUTPUT LIST LEVEL
// LIST holds one file a line, "<name in the pack>\t<source path>\t<octal mode>"; its first line
// is "<pack name>\t<C library major>.<minor>". The pack is written to a temporary file renamed
// over OUTPUT at the end.
#include <zstd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/WholeFile.h"
#include "stub/ContentHash.h"
#include "stub/RuntimePackFormat.h"

namespace {

// Reports the message on stderr and ends the process with status 1, so callers need no value after
// it.
[[noreturn]] void Fail(const std::string& what) {
    std::cerr << "kn_runtime_packer: " << what << "\n";
    std::exit(1);
}

// Appends the low bytes of value, least significant first: 0x0102 in 2 bytes gives 02 01. Any
// higher bytes are dropped.
void PutLe(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One line of the list after the first: the name inside the pack, the file to read and its
// permission bits.
struct Entry {
    std::string name;
    std::string source;
    unsigned mode;
};

std::vector<uint8_t> ReadWhole(const std::string& path) {
    try {
        return kn::ReadWholeFile(path, kn::kNoFileSizeCap, {});
    } catch (const kn::Error&) {
        Fail("cannot read " + path);
    }
}

// Streams bytes through one zstd frame into out, writing each piece of output as soon as the
// library produces it. The frame is only complete after a Write with ZSTD_e_end; the destructor
// frees the context without flushing.
class Compressor {
public:
    Compressor(std::FILE* out, int level) : out_(out), cctx_(ZSTD_createCCtx()) {
        ZSTD_CCtx_setParameter(cctx_, ZSTD_c_compressionLevel, level);
        ZSTD_CCtx_setParameter(cctx_, ZSTD_c_checksumFlag, 1);
        // Libraries repeat one another's code and tables far apart: a long window finds it. The
        // stub accepts windows up to 2^27 bytes.
        ZSTD_CCtx_setParameter(cctx_, ZSTD_c_enableLongDistanceMatching, 1);
        ZSTD_CCtx_setParameter(cctx_, ZSTD_c_windowLog, 27);
        ZSTD_CCtx_setParameter(cctx_, ZSTD_c_nbWorkers, 4);
        buffer_.resize(ZSTD_CStreamOutSize());
    }
    ~Compressor() { ZSTD_freeCCtx(cctx_); }

    void Write(const std::string& bytes, ZSTD_EndDirective mode = ZSTD_e_continue) {
        Write(bytes.data(), bytes.size(), mode);
    }
    void Write(const void* data, size_t size, ZSTD_EndDirective mode = ZSTD_e_continue) {
        ZSTD_inBuffer in{data, size, 0};
        for (;;) {
            ZSTD_outBuffer out{buffer_.data(), buffer_.size(), 0};
            const size_t left = ZSTD_compressStream2(cctx_, &out, &in, mode);
            if (ZSTD_isError(left))
                Fail(std::string("compression failed: ") + ZSTD_getErrorName(left));
            if (std::fwrite(buffer_.data(), 1, out.pos, out_) != out.pos)
                Fail("cannot write the pack");
            // With ZSTD_e_continue the call is done once all input is consumed. With ZSTD_e_end it
            // is done only when compressStream2 returns 0, meaning the whole frame, checksum
            // included, has been written out.
            const bool done = mode == ZSTD_e_end ? left == 0 : in.pos == in.size;
            if (done)
                return;
        }
    }

private:
    std::FILE* out_;
    ZSTD_CCtx* cctx_;
    std::vector<char> buffer_;
};

}  // namespace

// Every source is read before anything is written, because the header must hold the total unpacked
// size ahead of the compressed stream.
int main(int argc, char** argv) {
    if (argc != 4)
        Fail("usage: kn_runtime_packer OUTPUT LIST LEVEL");
    const std::string output = argv[1];
    std::ifstream list(argv[2]);
    if (!list)
        Fail(std::string("cannot read ") + argv[2]);
    std::string first;
    std::getline(list, first);
    const size_t tab = first.find('\t');
    const std::string id = first.substr(0, tab);
    unsigned major = 0, minor = 0;
    // A missing tab stops the check before the version is parsed past the end of the line. Hex
    // digits are not checked here; the stub refuses a name that is not lowercase hex.
    if (tab == std::string::npos || id.size() != kn::kRuntimeIdLength ||
        std::sscanf(first.c_str() + tab + 1, "%u.%u", &major, &minor) != 2)
        Fail("the list's first line must be \"<pack name>\\t<C library version>\"");

    std::vector<Entry> entries;
    for (std::string line; std::getline(list, line);) {
        if (line.empty())
            continue;
        std::istringstream fields(line);
        Entry e;
        std::string mode;
        if (!std::getline(fields, e.name, '\t') || !std::getline(fields, e.source, '\t') ||
            !std::getline(fields, mode))
            Fail("a line of the list lacks a field: " + line);
        // Rejects absolute names and any "..", even inside a part such as "a..b". The stub also
        // refuses parts that start with a dot.
        if (e.name.empty() || e.name.size() > kn::kRuntimeMaxName || e.name[0] == '/' ||
            e.name.find("..") != std::string::npos)
            Fail("a name that cannot go into the pack: " + e.name);
        // The mode is read as octal, so "755" gives 0755. Text that is not a number gives 0, and
        // bits above 0777 are dropped. The stub keeps only the owner's bits.
        e.mode = static_cast<unsigned>(std::strtoul(mode.c_str(), nullptr, 8)) & 0777;
        entries.push_back(e);
    }

    std::vector<std::vector<uint8_t>> contents;
    uint64_t total = 0;
    for (const Entry& e : entries) {
        contents.push_back(ReadWhole(e.source));
        total += contents.back().size();
    }

    // The pack goes to OUTPUT.part and is renamed only once it is whole, so OUTPUT never holds a
    // half-written pack.
    const std::string temp = output + ".part";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out)
        Fail("cannot create " + temp);
    // 8 bytes of magic, 4 + 4 of version, 64 of name and 8 of total make 88 bytes, which is
    // kRuntimeHeaderSize.
    std::string header(kn::kRuntimeMagic, sizeof kn::kRuntimeMagic);
    PutLe(header, major, 4);
    PutLe(header, minor, 4);
    header += id;
    PutLe(header, total, 8);
    if (std::fwrite(header.data(), 1, header.size(), out) != header.size())
        Fail("cannot write " + temp);
    {
        Compressor zstd(out, std::atoi(argv[3]));
        for (size_t i = 0; i < entries.size(); ++i) {
            std::string head;
            PutLe(head, entries[i].name.size(), 2);
            head += entries[i].name;
            PutLe(head, entries[i].mode, 2);
            PutLe(head, contents[i].size(), 8);
            kn::ContentHasher hash;
            hash.Add(contents[i].data(), contents[i].size());
            head += hash.Bytes();
            zstd.Write(head);
            zstd.Write(contents[i].data(), contents[i].size());
        }
        std::string end;
        // A zero name length is the end mark, and ZSTD_e_end then closes the frame.
        PutLe(end, 0, 2);
        zstd.Write(end, ZSTD_e_end);
    }
    if (std::fclose(out) != 0 || std::rename(temp.c_str(), output.c_str()) != 0)
        Fail("cannot write " + output);
    return 0;
}
