#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/UniqueFd.h"

namespace kn {

// Writes a file through a temporary file in the target's folder that is renamed over the target
// by Commit(): until then the old file stays as it was, and a write that fails or an object
// destroyed without Commit() leaves no temporary file behind. Every failure raises kn::Error
// naming the target.
//
// The temporary file is named ".<target's name>.kelvo-save-XXXXXX" and locked (flock) while it is
// written. One that a killed process left behind is unlocked: the next AtomicFile of the same
// target removes it.
class AtomicFile {
public:
    // mode: permission bits of a new file (the umask applies); a file that is replaced keeps its
    // own permission bits unless forceMode is set. A target whose owner-write bit is off is
    // refused before anything is written, with the message "\"<name>\" is read-only.", also
    // where the system would let this process replace it (root).
    explicit AtomicFile(std::string target, mode_t mode = 0666, bool forceMode = false);

    // The checks the constructor makes of an existing target (a folder, a read-only file), on
    // their own: commands that work long before they write call it first.
    static void CheckTarget(const std::string& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void Write(const void* data, size_t size);
    void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
    // Bytes written so far.
    unsigned long long Size() const { return written_; }

    // Writes size bytes at offset, inside what was written already (a length field that is
    // known only once what it counts has been written).
    void WriteAt(unsigned long long offset, const void* data, size_t size);

    // From now on the bytes written are handed to the disk every few megabytes as they come,
    // without waiting for them, so that Commit's flush waits only for the last of them: for a
    // large file written by a thread of its own, where that wait is most of the end of the
    // command. Nothing written changes.
    void WriteBackEarly() { writeBackEarly_ = true; }

    void Commit();
    // Commit() without waiting for the disk: for a file staged in a private folder that is read
    // and deleted moments later, whose loss in a crash costs nothing the user owns.
    void CommitStaged();
    // Gives the finished file the name `target`, in the same folder, only when nothing stands
    // there: an existing file, folder or link is never replaced. Returns false, keeping the
    // temporary file for another name, when something does. A file that only ever gets a new
    // name replaces nothing, so no flush to the disk is needed for what was there before.
    bool CommitNew(const std::string& target);

    const std::string& Target() const { return target_; }
    const std::string& TempPath() const { return tempPath_; }

private:
    void Flush();
    // Starts the disk writing what reached the file since the last start, once that is
    // kWriteBackStep or more, when WriteBackEarly was asked for.
    void StartWriteBack();
    // Writes what is buffered and gives the file its permission bits; the file stays open.
    void Finish();
    void Discard() noexcept;
    void CommitSynced(bool sync);

    std::string target_;
    std::string tempPath_;
    UniqueFd fd_;
    mode_t mode_;
    std::vector<unsigned char> buffer_;
    unsigned long long written_ = 0;
    bool writeBackEarly_ = false;
    unsigned long long writeBackFrom_ = 0;  // what was handed to the disk ends here
};

}  // namespace kn
