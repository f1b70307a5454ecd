#pragma once

#include <optional>
#include <string>

namespace kn {

// A version of the GNU C library.
struct LibcVersion {
    unsigned major = 0;
    unsigned minor = 0;
};

// The program loader of the GNU C library that every x86-64 program linked against it names, the
// viewer included.
inline constexpr char kGnuLoader[] = "/lib64/ld-linux-x86-64.so.2";
// The loader of the musl C library, which some systems have instead.
inline constexpr char kMuslLoader[] = "/lib/ld-musl-x86_64.so.1";

// The GNU C library this system has, as its program loader tells: present or not, and its
// version when the loader, the C library beside it (libc.so.6) or the loader's file name
// ("ld-2.31.so") tells it. The stub is linked statically, so the C library it runs on says
// nothing about the system's; the loader always comes with the system's C library.
struct SystemLibc {
    bool present = false;
    std::optional<LibcVersion> version;
};
SystemLibc FindSystemLibc(const std::string& loader = kGnuLoader);

// Refuses, before anything is written, a system whose C library is older than the one the
// viewer's runtime was built against, or that has none: its libraries would not load. Raises
// kn::CannotRunHere (StubExit.h) with a text for the user naming both versions, or saying that
// there is none (and musl's, when muslLoader is there). A version the loader does not tell is let
// through: the viewer's start then tells.
void CheckLibcVersion(LibcVersion needed, const SystemLibc& system,
                      const std::string& loader = kGnuLoader,
                      const std::string& muslLoader = kMuslLoader);

}  // namespace kn
