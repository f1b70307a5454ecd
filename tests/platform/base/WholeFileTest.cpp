/*
 * Checks ReadWholeFile, which opens a path and reads all of it. It throws Error with the caller's
 * message when the size passes the cap, and with its own message when opening or reading fails.
 * ReadWholeOpenFile does the same on an open descriptor, starting from its current position.
 * ReadFilePrefix reads up to a length from the start of the file into a vector, replacing its
 * contents, and leaves the descriptor's position unchanged. It returns false with errno set on
 * failure. kNoFileSizeCap lifts the limit.
 */
#include "platform/base/WholeFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/UniqueFd.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The bytes, or the message of the kn::Error raised.
std::string ReadOrMessage(const std::string& path, uint64_t cap) {
    try {
        return Text(ReadWholeFile(path, cap, "too large: " + path));
    } catch (const Error& e) {
        return std::string("error: ") + e.what();
    }
}

TEST(WholeFileTest, ReadsUpToTheCapAndRefusesMoreWithTheCallersWords) {
    test::TempDir dir;
    const std::string empty = dir.File("empty");
    const std::string ten = dir.File("ten");
    test::WriteFileBytes(empty, "");
    test::WriteFileBytes(ten, "0123456789");
    const std::string missing = dir.File("missing");

    struct Case {
        std::string path;
        uint64_t cap;
        std::string expected;
    };
    // The cap is inclusive: ten bytes pass a cap of 10 and fail at 9. A directory opens but fails
    // on read with EISDIR, so it gets the "Cannot read" message, not "Cannot open".
    const Case cases[] = {
        {empty, 0, ""},
        {ten, 10, "0123456789"},
        {ten, kNoFileSizeCap, "0123456789"},
        {ten, 9, "error: too large: " + ten},
        {ten, 0, "error: too large: " + ten},
        {missing, 10, "error: Cannot open \"" + missing + "\": " + std::strerror(ENOENT)},
        {dir.Path(), 10, "error: Cannot read \"" + dir.Path() + "\": " + std::strerror(EISDIR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " cap " + std::to_string(c.cap));
        EXPECT_EQ(ReadOrMessage(c.path, c.cap), c.expected);
    }
}

// Cases: five bytes under a cap of 5 are read, six are refused, and an empty pipe with cap 0
// yields "".
TEST(WholeFileTest, CapHoldsForSourcesOfNoKnownSize) {
    // A pipe tells no size: the cap is kept by what is read.
    for (const auto& [bytes, cap, refused] :
         {std::tuple{"12345", 5u, false}, std::tuple{"123456", 5u, true},
          std::tuple{"", 0u, false}}) {
        SCOPED_TRACE(bytes);
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        const UniqueFd readEnd(fds[0]);
        UniqueFd writeEnd(fds[1]);
        ASSERT_TRUE(WriteFully(writeEnd.Get(), bytes, std::strlen(bytes)));
        // Closing the write end lets the read see end of file instead of waiting for more.
        writeEnd.Reset();
        if (refused) {
            EXPECT_THROW(ReadWholeOpenFile(readEnd.Get(), "pipe", cap, "too large"), Error);
        } else {
            EXPECT_EQ(Text(ReadWholeOpenFile(readEnd.Get(), "pipe", cap, "too large")), bytes);
        }
    }
}

TEST(WholeFileTest, OpenFileIsReadFromItsPosition) {
    test::TempDir dir;
    const std::string path = dir.File("file");
    test::WriteFileBytes(path, "headbody");
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.Valid());
    // Four bytes remain past offset 4, so a cap of 4 passes: the cap counts from the position, not
    // the eight-byte whole.
    ASSERT_EQ(lseek(fd.Get(), 4, SEEK_SET), 4);
    EXPECT_EQ(Text(ReadWholeOpenFile(fd.Get(), path, 4, "too large")), "body");
}

TEST(WholeFileTest, PrefixIsBoundedByTheFileAndLeavesItsPosition) {
    test::TempDir dir;
    const std::string path = dir.File("file");
    test::WriteFileBytes(path, "0123456789");
    const std::string empty = dir.File("empty");
    test::WriteFileBytes(empty, "");

    struct Case {
        std::string path;
        uint64_t length;
        std::string expected;
    };
    const Case cases[] = {
        {path, 4, "0123"},
        {path, 10, "0123456789"},
        {path, 11, "0123456789"},
        {path, kNoFileSizeCap, "0123456789"},  // sized by the file, not by the length asked
        {path, 0, ""},
        {empty, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const UniqueFd fd(::open(c.path.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(fd.Valid());
        // The position is moved to the end first, so the check after the call shows the read left
        // it there.
        ASSERT_EQ(lseek(fd.Get(), 0, SEEK_END), static_cast<off_t>(c.path == empty ? 0 : 10));
        // The starting 'x' shows the result replaces the vector's contents rather than appending.
        std::vector<uint8_t> bytes{'x'};
        ASSERT_TRUE(ReadFilePrefix(fd.Get(), c.length, bytes));
        EXPECT_EQ(Text(bytes), c.expected);
        EXPECT_EQ(lseek(fd.Get(), 0, SEEK_CUR), static_cast<off_t>(c.path == empty ? 0 : 10));
    }

    // Reading through a write-only descriptor fails, giving false with errno EBADF.
    const UniqueFd writeOnly(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    std::vector<uint8_t> bytes;
    errno = 0;
    EXPECT_FALSE(ReadFilePrefix(writeOnly.Get(), 4, bytes));
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace kn
