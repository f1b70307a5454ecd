#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/TempDir.h"

namespace kn::test {

// A stand-in program at `path` that writes its own name and its arguments, each followed by "|",
// into `record` when it is started.
inline void WriteRecordingProgram(const std::string& path, const std::string& record) {
    std::string quoted = "'";
    for (char c : record)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    WriteFileBytes(path, "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > " + quoted + "'\n");
    chmod(path.c_str(), 0755);
}

// What such a program wrote, once it is there (a desktop starts it after its opener returned);
// empty when nothing came within ten seconds.
inline std::string AwaitRecord(const std::string& record) {
    for (int i = 0; i < 1000; ++i) {
        if (PathExists(record)) {
            const std::string seen = ReadFileBytes(record);
            if (!seen.empty() && seen.back() == '|')
                return seen;
        }
        usleep(10000);
    }
    return {};
}

}  // namespace kn::test
