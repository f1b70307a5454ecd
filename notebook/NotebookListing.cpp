/*
 * Lists the notebook files of a folder by case-folded extension, sorted without regard to case,
 * and maps between file names, the name box and paths. It also reports a file's size as kilobyte
 * text rounded to hundredths, with halves rounded to even.
 */
#include "notebook/NotebookListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "notebook/CaseFold.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"

namespace kn {
namespace {

// Lets unique_ptr call closedir on every way out of ListNotebookFiles, exceptions included.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The extension as Windows sees it: from the last "." on, empty when there is none.
std::string_view ExtensionOf(std::string_view name) {
    // For "a.tar.kvb" this gives ".kvb"; for "README" it gives an empty view.
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool HasExtension(std::string_view name, std::string_view extension) {
    return FoldCase(ExtensionOf(name)) == FoldCase(extension);
}

}  // namespace

std::vector<std::string> ListNotebookFiles(const std::string& folder, std::string_view extension) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    // A folder that cannot be opened gives an empty list instead of an error.
    if (!dir) {
        return names;
    }
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        // Names starting with "." are skipped, which also drops the "." and ".." entries.
        if (name.front() == '.' || !HasExtension(name, extension)) {
            continue;
        }
        // A link to a file is a file; a link to a folder or a dangling one is not.
        struct stat st;
        if (stat(JoinPath(folder, name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return LessIgnoringCase(a, b); });
    return names;
}

std::string NameForNameBox(std::string_view fileName, std::string_view extension) {
    // "Trip.KVB" with ".kvb" gives "Trip", while "Trip.txt" is returned whole.
    if (HasExtension(fileName, extension)) {
        return std::string(fileName.substr(0, fileName.size() - ExtensionOf(fileName).size()));
    }
    return std::string(fileName);
}

std::string ComposeNotebookPath(const std::string& folder, std::string_view name,
                                std::string_view extension) {
    if (!IsBareFileName(name)) {
        throw Error("\"" + std::string(name) + "\" cannot name a notebook file in \"" + folder +
                    "\": the name must be a file name without a folder");
    }
    return JoinPath(folder, std::string(name) + std::string(extension));
}

int64_t FileSizeOf(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG check then rejects;
    // every failure gives -1.
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (!fd.Valid() || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    return st.st_size;
}

std::string KilobytesText(int64_t bytes, std::string_view decimalSeparator) {
    // A size of -1 from FileSizeOf also shows as "0".
    if (bytes <= 0) {
        return "0";
    }
    // Hundredths of a KB, exactly: bytes * 100 / 1024 with halves to even.
    const __int128 scaled = static_cast<__int128>(bytes) * 100;
    __int128 hundredths = scaled / 1024;
    const __int128 rest = scaled % 1024;
    if (rest > 512 || (rest == 512 && hundredths % 2 != 0)) {
        ++hundredths;
    }
    // 1536 bytes give 150 hundredths, so "1.5"; 1000 bytes give 97 with a remainder of 672,
    // rounded up to 98, so "0.98".
    const auto whole = static_cast<int64_t>(hundredths / 100);
    const auto fraction = static_cast<int>(hundredths % 100);
    std::string text = std::to_string(whole);
    if (fraction != 0) {
        text += decimalSeparator;
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) {
            text += static_cast<char>('0' + fraction % 10);
        }
    }
    return text;
}

std::string FileSizeText(const std::string& path, std::string_view decimalSeparator) {
    return "File size: " + KilobytesText(FileSizeOf(path), decimalSeparator) + " KB";
}

}  // namespace kn
