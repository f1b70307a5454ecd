/*
 * Checks how the stub learns and judges the system's GNU C library: FindSystemLibc reads a loader
 * file's bytes for the version text it would print, without running it. CheckLibcVersion accepts a
 * version at least the required one, or an unknown one, and otherwise throws CannotRunHere with a
 * plain message.
 */
#include "stub/LibcVersion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "stub/StubExit.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

// The system's C library is told by its program loader's file: the version in the text it
// prints for --version, read without running anything.
TEST(LibcVersionTest, TheSystemsCLibraryIsToldByItsLoader) {
    // Eight bytes of a 64-bit little-endian ELF header; the explicit length keeps the final zero
    // byte.
    const std::string binary(
        "\x7F"
        "ELF\2\1\1\0",
        8);
    struct Case {
        const char* name;
        const char* loader;  // nullptr: no loader
        bool present;
        int major, minor;  // 0: no version told
    } cases[] = {
        {"Debian 11", "ld.so (Debian GLIBC 2.31-13+deb11u5) stable release version 2.31.\n", true,
         2, 31},
        {"Fedora", "ld.so (GNU libc) stable release version 2.38.\n", true, 2, 38},
        {"a development release", "ld.so (GNU libc) development release version 2.40.9000.", true,
         2, 40},
        {"a mark without a number first", "release version x. ld.so release version 2.36.", true, 2,
         36},
        {"no version in it", "ld.so of some kind", true, 0, 0},
        {"no loader", nullptr, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        const std::string loader = folder.File("ld-linux-x86-64.so.2");
        if (c.loader)
            test::WriteFileBytes(loader, binary + std::string(5000, '\0') + c.loader + binary);
        const SystemLibc system = FindSystemLibc(loader);
        EXPECT_EQ(system.present, c.present);
        // ASSERT, so that a version expected but missing stops the case before it is dereferenced.
        ASSERT_EQ(system.version.has_value(), c.major != 0);
        if (system.version) {
            EXPECT_EQ(system.version->major, static_cast<unsigned>(c.major));
            EXPECT_EQ(system.version->minor, static_cast<unsigned>(c.minor));
        }
    }
}

TEST(LibcVersionTest, AnOlderOrMissingCLibraryIsRefusedInPlainWords) {
    struct Case {
        const char* name;
        SystemLibc system;
        bool musl;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"the same", {true, LibcVersion{2, 36}}, false, nullptr},
        {"newer", {true, LibcVersion{2, 41}}, false, nullptr},
        {"a newer major", {true, LibcVersion{3, 0}}, false, nullptr},
        {"a version not told", {true, std::nullopt}, false, nullptr},
        {"older",
         {true, LibcVersion{2, 31}},
         false,
         "its viewer needs the GNU C library 2.36 or newer, and this system has 2.31. Open it on "
         "a newer Linux system."},
        {"none",
         {false, std::nullopt},
         false,
         "its viewer needs the GNU C library 2.36 or newer, and this system has none: "},
        {"musl instead",
         {false, std::nullopt},
         true,
         "and this system has none (it has the musl C library instead): "},
    };
    // Against 2.36, 3.0 counts as newer because the major part is compared first, and a present
    // library whose version was not told is let through.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        const std::string musl = folder.File("ld-musl-x86_64.so.1");
        // Only in the musl case is a musl loader file present, which turns the none message into
        // one naming musl.
        if (c.musl)
            test::WriteFileBytes(musl, "musl");
        const std::string loader = folder.File("ld-linux-x86-64.so.2");
        if (!c.message) {
            EXPECT_NO_THROW(CheckLibcVersion({2, 36}, c.system, loader, musl));
            continue;
        }
        try {
            CheckLibcVersion({2, 36}, c.system, loader, musl);
            ADD_FAILURE() << "accepted";
        } catch (const CannotRunHere& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The loader's path is in the message exactly when no C library was found.
            EXPECT_EQ(std::string(e.what()).find(loader) != std::string::npos, !c.system.present)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace kn
