#pragma once

// The real camera and phone files of tests/metadata/camera, and the independent readers' view of
// a JPEG file's metadata that tests compare before and after a save.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"

namespace kn::test {

// The camera files of `folder`, by name.
inline std::vector<std::string> CameraFileNames(const std::string& folder) {
    std::vector<std::string> files;
    for (const std::string& name : FolderEntries(folder)) {
        if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") {
            files.push_back(name);
        }
    }
    return files;
}

// Where the TIFF header of the file's EXIF segment lies in the file, 0 when it has none.
inline uint64_t ExifBase(const std::string& bytes) {
    size_t p = 2;
    while (p + 4 <= bytes.size() && static_cast<uint8_t>(bytes[p]) == 0xFF) {
        const size_t length =
            size_t{static_cast<uint8_t>(bytes[p + 2])} << 8 | static_cast<uint8_t>(bytes[p + 3]);
        if (static_cast<uint8_t>(bytes[p + 1]) == 0xE1 &&
            bytes.compare(p + 4, 6, "Exif\0\0", 6) == 0) {
            return p + 10;
        }
        p += 2 + length;
    }
    return 0;
}

// exiftool gives offsets into the EXIF data counted from the start of the file; counted from the
// EXIF data's own header they stay the same when the segment moves in the file (it now stands
// directly behind the start of image or the JFIF segment).
inline std::string RelativeOffsets(const std::string& line, uint64_t base) {
    const size_t colon = line.find(": ");
    const std::string head = line.substr(0, colon == std::string::npos ? 0 : colon);
    const bool offset = head.size() > 6 && (head.ends_with("Offset") || head.ends_with("Offsets") ||
                                            head.ends_with("Start"));
    if (!offset || base == 0) {
        return line;
    }
    std::istringstream numbers(line.substr(colon + 2));
    std::string out = head + ":";
    uint64_t n = 0;
    while (numbers >> n) {
        out += " " + std::to_string(n - base) + "(from EXIF)";
    }
    return out;
}

// One line per tag, "[group] name: value", as `exiftool -a -G1 -s -n` prints it, without the
// file system's, exiftool's own and the computed groups.
inline std::multiset<std::string> ExiftoolTags(const std::string& path) {
    const uint64_t base = ExifBase(ReadFileBytes(path));
    std::multiset<std::string> tags;
    std::istringstream lines(CommandOutput("exiftool -a -G1 -s -n '" + path + "'"));
    std::string line;
    while (std::getline(lines, line)) {
        static const char* const skipped[] = {"[File]", "[System]", "[ExifTool]", "[Composite]"};
        if (std::none_of(std::begin(skipped), std::end(skipped),
                         [&](const char* g) { return line.rfind(g, 0) == 0; })) {
            // Columns are padded with spaces: squeeze them so that lines compare by content.
            std::string squeezed;
            for (const char c : line) {
                if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) {
                    squeezed.push_back(c);
                }
            }
            const size_t separator = squeezed.find(" : ");
            if (separator != std::string::npos) {
                squeezed.erase(separator, 1);
            }
            tags.insert(RelativeOffsets(squeezed, base));
        }
    }
    return tags;
}

// The warnings and errors of exiftool's validation of a file, one per line.
inline std::set<std::string> ExiftoolWarnings(const std::string& path) {
    std::set<std::string> warnings;
    std::istringstream lines(
        CommandOutput("exiftool -validate -warning -error -a -s3 '" + path + "' 2>&1"));
    std::string line;
    while (std::getline(lines, line)) {
        // The count of warnings, and the verdict when there is none.
        const bool count = !line.empty() && line[0] >= '0' && line[0] <= '9';
        if (!line.empty() && !count && line != "OK") {
            warnings.insert(line);
        }
    }
    return warnings;
}

inline std::multiset<std::string> Exiv2Tags(const std::string& path) {
    std::multiset<std::string> tags;
    std::istringstream lines(CommandOutput("exiv2 -q -pa '" + path + "' 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        tags.insert(line);
    }
    return tags;
}

inline std::vector<std::string> Difference(const std::multiset<std::string>& a,
                                           const std::multiset<std::string>& b) {
    std::vector<std::string> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

inline std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) {
        out += "\n  " + l;
    }
    return out;
}

}  // namespace kn::test
