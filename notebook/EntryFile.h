#pragma once

#include <cstddef>
#include <string>

#include "platform/base/UniqueFd.h"

namespace kn {

// One unpacked file of a pack. It is written under a fresh hidden name in the folder and renamed
// to its entry name once it is complete: an existing file of that name is replaced only by a
// whole entry, and a symbolic link of that name is replaced itself, never written through. Left
// uncommitted, the hidden file is removed with the object. Failures raise PackError (Write)
// naming the entry's path.
class EntryFile {
public:
    EntryFile(int folderFd, std::string folder, std::string name);
    ~EntryFile();
    EntryFile(const EntryFile&) = delete;
    EntryFile& operator=(const EntryFile&) = delete;

    void Write(const unsigned char* data, size_t size);
    // Closes the file and gives it its entry name.
    void Commit();
    // The folder's path joined with the entry name.
    std::string Path() const;

private:
    int folderFd_;
    std::string folder_;
    std::string name_;
    std::string tempName_;
    UniqueFd fd_;
};

}  // namespace kn
