#include "notebook/StagingText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/UniqueFd.h"

namespace kn {

std::string TextLinesBytes(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return EncodeAnsiText(text);
}

void WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
    AtomicFile file(path);
    file.Write(TextLinesBytes(lines));
    // A staged file, packed and deleted moments later.
    file.CommitStaged();
}

std::vector<std::string> ReadTextLines(const std::string& path, size_t maxLines) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        ThrowSystemError("Cannot open", path, errno);
    }
    // Lines are split on the bytes: CR and LF mean the same in Windows-1251 and in UTF-8, so
    // each kept line is converted alone and the lines beyond maxLines never are.
    std::vector<std::string> raw;
    std::string line;
    bool first = true;
    bool utf8 = false;
    bool afterCr = false;  // an LF right after a CR ends no further line
    char buffer[1 << 14];
    while (raw.size() < maxLines) {
        const ssize_t n = ReadSome(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            ThrowSystemError("Cannot read", path, errno);
        }
        if (n == 0) {
            break;
        }
        std::string_view piece(buffer, static_cast<size_t>(n));
        if (first) {
            first = false;
            // The byte-order mark is whole in the first piece of any file that has one.
            utf8 = piece.substr(0, kUtf8Bom.size()) == kUtf8Bom;
            if (utf8) {
                piece.remove_prefix(kUtf8Bom.size());
            }
        }
        for (char c : piece) {
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                raw.push_back(std::move(line));
                line.clear();
                if (raw.size() == maxLines) {
                    break;
                }
            } else {
                line += c;
            }
        }
    }
    if (!line.empty() && raw.size() < maxLines) {
        raw.push_back(std::move(line));
    }
    std::vector<std::string> lines;
    lines.reserve(raw.size());
    for (const std::string& bytes : raw) {
        lines.push_back(utf8 ? bytes : Cp1251ToUtf8(bytes));
    }
    return lines;
}

}  // namespace kn
