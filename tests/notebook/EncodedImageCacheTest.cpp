/*
 * Tests TEncodedImageCache::Store, which is given the bytes already read and an open descriptor
 * and returns a copy whose Read and file size must equal those bytes. SetCopyRange replaces the
 * kernel's copy_file_range with a seam that copies part of the file and then fails in chosen ways.
 * SetFreeSpace replaces the free-space check. A disk that fills must throw CacheFull and leave no
 * new file in the cache folder.
 */
#include "notebook/EncodedImageCache.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/UniqueFd.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

size_t FilesIn(const std::string& folder) {
    size_t count = 0;
    // Counts every entry in the folder, files and subfolders alike.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

// How the kernel's copy behaves: 0 = as it does here; otherwise the seam copies `copies` bytes
// on its first call and then fails with `error` (0: reports the source's end).
struct CopyCase {
    const char* name;
    bool kernel;
    size_t copies;
    int error;
};

TEST(EncodedImageCacheTest, TheCopyOfAnOpenFileEqualsItByteForByteHoweverTheKernelCopies) {
    ScopedUserHome home;
    TempDir dir;
    // Over one write piece and not a multiple of a page, so every tail is copied.
    const std::vector<uint8_t> bytes = Noise((3 << 20) + 12345, 7);
    const std::string source = dir.File("photo.jpg");
    WriteFile(source, bytes);

    const CopyCase cases[] = {
        {"the kernel's copy", true, 0, 0},
        {"no copy_file_range", false, 0, ENOSYS},
        {"another file system", false, 0, EXDEV},
        {"a source it cannot copy", false, 0, EINVAL},
        {"no support on the file system", false, 0, EOPNOTSUPP},
        {"stops after a part", false, 1 << 20, EXDEV},
        {"stops at an odd offset", false, 4097, EINVAL},
        {"reports the end early", false, 1000, 0},
    };
    for (const CopyCase& row : cases) {
        SCOPED_TRACE(row.name);
        TEncodedImageCache cache;
        int calls = 0;
        if (!row.kernel) {
            // The first call copies at most row.copies bytes with the real system call. Every
            // later call fails with row.error, as does the first when copies is 0. When row.error
            // is 0, the call returns 0 instead, as an end of file.
            cache.SetCopyRange([&](int in, off_t* inOffset, int out, size_t length) -> ssize_t {
                if (calls++ > 0 || row.copies == 0) {
                    errno = row.error;
                    return row.error == 0 ? 0 : -1;
                }
                return ::copy_file_range(in, inOffset, out, nullptr, std::min(length, row.copies),
                                         0);
            });
        }
        const UniqueFd fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(fd.Valid());
        // Store is given both the bytes read and the descriptor, and whichever path it takes, the
        // copy must match the bytes.
        const auto copy = cache.Store(bytes, fd.Get());
        EXPECT_EQ(copy->Read(), bytes);
        // The size check shows that nothing extra was written after the bytes.
        EXPECT_EQ(std::filesystem::file_size(copy->Path()), bytes.size());
    }
}

TEST(EncodedImageCacheTest, TheCopyHoldsTheBytesReadEvenWhenTheFileIsNowShorterOrNoFile) {
    ScopedUserHome home;
    TempDir dir;
    const std::vector<uint8_t> bytes = Noise(200000, 3);
    const std::string source = dir.File("cut.jpg");
    // Only the first 5000 of the 200000 bytes reach the file, yet the copy must hold all 200000.
    WriteFile(source, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5000));
    TEncodedImageCache cache;
    {
        const UniqueFd fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
        EXPECT_EQ(cache.Store(bytes, fd.Get())->Read(), bytes) << "a file cut short since";
    }
    // The pipe's read end is a descriptor with no file behind it and nothing written to it.
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    const UniqueFd readEnd(pipe[0]);
    const UniqueFd writeEnd(pipe[1]);
    EXPECT_EQ(cache.Store(bytes, readEnd.Get())->Read(), bytes) << "a pipe";
    // Empty bytes give an empty copy.
    EXPECT_EQ(cache.Store({}, readEnd.Get())->Read(), std::vector<uint8_t>{}) << "nothing";
}

TEST(EncodedImageCacheTest, ADiskThatFillsDuringTheKernelsCopyLeavesNoFileBehind) {
    ScopedUserHome home;
    TempDir dir;
    const std::vector<uint8_t> bytes = Noise(100000, 5);
    const std::string source = dir.File("full.jpg");
    WriteFile(source, bytes);
    TEncodedImageCache cache;
    const UniqueFd fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    // A first successful copy shows which folder the cache writes into and how many files that
    // folder holds.
    const auto kept = cache.Store(bytes, fd.Get());
    const std::string folder = std::filesystem::path(kept->Path()).parent_path();
    const size_t before = FilesIn(folder);
    for (const int error : {ENOSPC, EDQUOT}) {
        // Every call fails as a full disk or an exhausted quota would.
        cache.SetCopyRange([error](int, off_t*, int, size_t) -> ssize_t {
            errno = error;
            return -1;
        });
        EXPECT_THROW(cache.Store(bytes, fd.Get()), CacheFull);
        EXPECT_EQ(FilesIn(folder), before) << "only the copy made before";
    }
    // A free-space seam reporting 10 bytes, far below the 100000 to store, is enough to get
    // CacheFull.
    cache.SetFreeSpace([](const std::string&) { return uint64_t{10}; });
    EXPECT_THROW(cache.Store(bytes, fd.Get()), CacheFull) << "refused before a byte is copied";
    EXPECT_EQ(FilesIn(folder), before);
}

}  // namespace
}  // namespace kn::test
