#pragma once

#include <sys/types.h>

#include <string>

namespace kn {

// Shown before the viewer removes itself, and only then.
inline constexpr char kUninstallingMessage[] = "Uninstalling program...";

// The program file a process was started from.
struct ProgramFile {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
};

// The running process's own program file (through /proc/self/exe). Raises kn::Error when the
// system does not tell it.
ProgramFile RunningProgramFile();

// The viewer's removal of its own program file at its end. It is armed only when the stub of a
// notebook executable started the viewer from the folder it made for it; a viewer started any
// other way (the one beside the editor) removes nothing.
class SelfRemoval {
public:
    // Armed when stagingVariable (the value of KELVO_NOTEBOOK_STAGING, or null) is set and not
    // empty, the program's folder passes CheckStubFolder, and the file at program.path is still
    // the one that was started (a regular file of the same device and inode, no link).
    static SelfRemoval Decide(const ProgramFile& program, const char* stagingVariable);
    // The same for the running process and its environment; never raises (not armed then).
    static SelfRemoval ForThisProcess() noexcept;

    bool Armed() const { return armed_; }

    // When armed, checks all of the above once more, deletes the program file and the folder's
    // lock file, and then the folder when nothing else is in it. One attempt, no retry; never
    // raises. Returns true when the program file was deleted.
    bool Perform() const noexcept;

private:
    SelfRemoval() = default;

    ProgramFile program_;
    bool armed_ = false;
};

}  // namespace kn
