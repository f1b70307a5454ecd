/*
 * Does the peer side of the benchmarks: plain copying, concatenation, pigz run through
 * posix_spawn, a zlib-only reader of notebook packs, and libjpeg-turbo decoding. A failure prints
 * a message and exits the process through Fail instead of returning. PlainUnpack reads the pack
 * through PackInput, whose single buffer serves both inflate, which peeks and consumes, and the
 * little-endian header fields, so stream bytes and header bytes share one read position.
 * DecodeJpeg turns libjpeg errors into a longjmp back to itself and returns 0.
 */
#include "bench/support/Peers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/base/Paths.h"

// Passes this process's environment to the spawned pigz, so its PATH is used to find pigz.
extern char** environ;

namespace kn::bench {
namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

int OpenOrFail(const std::string& path, int flags) {
    // O_CLOEXEC keeps these descriptors out of spawned children; Pigz hands pigz its output
    // through dup2, which makes a copy without that flag. The mode 0644 applies only when O_CREAT
    // makes a new file.
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail("cannot open " + path + ": " + std::strerror(errno));
    }
    return fd;
}

void WriteAll(int fd, const unsigned char* data, size_t size, const std::string& path) {
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; a
        // return of 0 or an error exits.
        const ssize_t n = write(fd, data, size);
        if (n <= 0) {
            Fail("cannot write " + path);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void SyncAndClose(int fd, const std::string& path) {
    // fsync comes before close, so a timed copy includes flushing the data to disk.
    if (fsync(fd) != 0 || close(fd) != 0) {
        Fail("cannot write " + path);
    }
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    const int fd = OpenOrFail(path, O_RDONLY);
    struct stat st {};
    fstat(fd, &st);
    // The buffer is sized once from fstat and filled to exactly that many bytes; reaching end of
    // file earlier ends in Fail.
    std::vector<unsigned char> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            Fail("cannot read " + path);
        }
        done += static_cast<size_t>(n);
    }
    close(fd);
    return bytes;
}

// The pack read through one buffer, as a zlib reader reads it.
class PackInput {
public:
    explicit PackInput(const std::string& path) : path_(path), fd_(OpenOrFail(path, O_RDONLY)) {}
    ~PackInput() { close(fd_); }

    // The unread buffered bytes, refilled when none are left.
    std::pair<unsigned char*, size_t> Peek() {
        // Refills only once every buffered byte is consumed. At end of file the read returns 0 and
        // the span comes back empty, which both callers treat as a pack that ends early.
        if (begin_ == end_) {
            const ssize_t n = read(fd_, buffer_.data(), buffer_.size());
            if (n < 0) {
                Fail("cannot read " + path_);
            }
            begin_ = 0;
            end_ = static_cast<size_t>(n);
        }
        return {buffer_.data() + begin_, end_ - begin_};
    }
    // n must not exceed the length the last Peek returned.
    void Consume(size_t n) { begin_ += n; }

    void Read(void* out, size_t n) {
        auto* bytes = static_cast<unsigned char*>(out);
        while (n > 0) {
            auto [data, available] = Peek();
            if (available == 0) {
                Fail(path_ + " ends early");
            }
            const size_t take = std::min(n, available);
            std::memcpy(bytes, data, take);
            Consume(take);
            bytes += take;
            n -= take;
        }
    }
    int32_t ReadInt32() {
        unsigned char b[4];
        Read(b, 4);
        // Little-endian: the bytes 0x10 0x00 0x00 0x00 give 16.
        return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                                    uint32_t{b[3]} << 24);
    }

private:
    std::string path_;
    int fd_;
    std::vector<unsigned char> buffer_ = std::vector<unsigned char>(1 << 18);
    size_t begin_ = 0;
    size_t end_ = 0;
};

}  // namespace

void Concatenate(const std::vector<std::string>& paths, const std::string& output) {
    // The output is truncated, then each file is read whole into memory and appended in turn; it
    // is closed without fsync, as it is made before timing.
    const int out = OpenOrFail(output, O_WRONLY | O_CREAT | O_TRUNC);
    for (const std::string& path : paths) {
        const std::vector<unsigned char> bytes = ReadFile(path);
        WriteAll(out, bytes.data(), bytes.size(), output);
    }
    close(out);
}

void Pigz(const std::string& input, const std::string& output, unsigned threads) {
    const int out = OpenOrFail(output, O_WRONLY | O_CREAT | O_TRUNC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // pigz writes to stdout, which in the child is a duplicate of output's descriptor.
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    std::string p = "-p" + std::to_string(threads);
    // -9 is the highest level, -z gives a zlib stream instead of gzip, and -c writes to stdout.
    std::vector<std::string> args = {"pigz", "-9", p, "-z", "-c", input};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "pigz", &actions, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail("pigz failed (is it installed? make setup installs it)");
    }
    posix_spawn_file_actions_destroy(&actions);
    SyncAndClose(out, output);
}

void PlainUnpack(const std::string& pack, const std::string& folder) {
    PackInput in(pack);
    // The pack as read here: an entry count, then for each entry a name length, the name, a size
    // and a zlib stream.
    const int32_t count = in.ReadInt32();
    std::vector<unsigned char> output(1 << 18);
    z_stream z{};
    // One inflate state serves every entry; inflateReset at the start of each entry drops the
    // previous entry's state without allocating again.
    inflateInit(&z);
    for (int32_t i = 0; i < count; ++i) {
        std::string name(static_cast<size_t>(in.ReadInt32()), '\0');
        in.Read(name.data(), name.size());
        in.ReadInt32();  // the size: the stream says where it ends
        const std::string path = JoinPath(folder, name);
        const int fd = OpenOrFail(path, O_WRONLY | O_CREAT | O_TRUNC);
        inflateReset(&z);
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            auto [data, available] = in.Peek();
            if (available == 0) {
                Fail(pack + " ends inside an entry");
            }
            z.next_in = data;
            z.avail_in = static_cast<uInt>(available);
            z.next_out = output.data();
            z.avail_out = static_cast<uInt>(output.size());
            rc = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR only means this call made no progress, so the loop goes on with fresh
            // output space and more input.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                Fail(pack + " is damaged");
            }
            // Only the bytes inflate used are consumed, so input past the stream's end stays
            // buffered for the next entry's header.
            in.Consume(available - z.avail_in);
            // Writes what this call produced; output.size() - avail_out is 0 when nothing came
            // out.
            WriteAll(fd, output.data(), output.size() - z.avail_out, path);
        }
        close(fd);
    }
    inflateEnd(&z);
}

namespace {

// The error manager comes first, so the err pointer libjpeg holds can be cast back to the whole
// struct, jump buffer included.
struct JpegError {
    jpeg_error_mgr manager{};
    std::jmp_buf back;
};

// Replaces libjpeg's default error_exit, which ends the process, with a jump back to the setjmp in
// DecodeJpeg.
[[noreturn]] void JumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->back, 1);
}

}  // namespace

unsigned DecodeJpeg(const unsigned char* data, size_t size, unsigned scale) {
    jpeg_decompress_struct info{};
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpBack;
    // Made before the jump point, so that a jump back never skips its destructor.
    std::vector<unsigned char> pixels;
    // setjmp returns 0 on the way in; after a libjpeg error, control comes back here with 1 and
    // the decode returns width 0.
    if (setjmp(error.back) != 0) {
        jpeg_destroy_decompress(&info);
        return 0;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    // A scale_denom of 8 gives an eighth: a 4000 x 3000 photo decodes to 500 x 375.
    info.scale_denom = scale;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // 3 bytes a pixel, matching JCS_RGB.
    pixels.resize(size_t{info.output_width} * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        // Each scanline is read into its own row of the buffer, one row per call.
        JSAMPROW row = pixels.data() + size_t{info.output_scanline} * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // The width is read before jpeg_destroy_decompress releases the decoder's state.
    const unsigned width = info.output_width;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return width;
}

void EighthDecodes(const std::vector<std::string>& paths, unsigned threads) {
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // Each thread claims the next unused index from the shared counter until it passes the
        // end; the decoded pixels are thrown away.
        for (size_t i = next++; i < paths.size(); i = next++) {
            const std::vector<unsigned char> bytes = ReadFile(paths[i]);
            DecodeJpeg(bytes.data(), bytes.size(), 8);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back(work);
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
}

void PlainCopy(const std::vector<std::string>& paths, const std::string& output) {
    const int out = OpenOrFail(output, O_WRONLY | O_CREAT | O_TRUNC);
    std::vector<unsigned char> buffer(1 << 20);
    for (const std::string& path : paths) {
        const int in = OpenOrFail(path, O_RDONLY);
        ssize_t n;
        // Copies in 1 MiB pieces until read returns 0 or less.
        while ((n = read(in, buffer.data(), buffer.size())) > 0) {
            WriteAll(out, buffer.data(), static_cast<size_t>(n), output);
        }
        close(in);
    }
    // Only the output is synced, so the timing includes writing the copy to disk.
    SyncAndClose(out, output);
}

}  // namespace kn::bench
