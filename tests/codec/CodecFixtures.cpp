/*
 * Helpers that the codec tests use to make fixture files by running outside programs in a child
 * process, and to compare colours with a per-channel tolerance.
 */
#include "tests/codec/CodecFixtures.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace kn::test {

void RunProgram(const char* program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The argv pointers point into args and program, which the parent keeps alive until waitpid
    // returns. If execv fails, the child leaves with _exit(127) and does not return into the test,
    // so the parent sees a non-zero code and fails the test.
    if (pid == 0) {
        execv(program, argv.data());
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The message names the last argument, which for the converter is the output file.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << program << " failed for " << args.back();
}

void Convert(const std::vector<std::string>& args) {
    RunProgram(kConvert, args);
}

std::vector<std::string> BasePicture() {
    return {"-size", "12x8", "xc:#3060C0", "-fill", "#F0A020", "-draw", "rectangle 0,0 3,3"};
}

void MakeEmf(const std::string& path, int width, int height) {
    RunProgram(KN_MAKE_METAFILE, {"emf", path, std::to_string(width), std::to_string(height)});
}

void MakeWmf(const std::string& path, int width, int height) {
    RunProgram(KN_MAKE_METAFILE, {"wmf", path, std::to_string(width), std::to_string(height)});
}

bool Near(TRgba a, TRgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

}  // namespace kn::test
