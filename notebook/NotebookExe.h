#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kn {

// A notebook executable, all integers little-endian:
//   the stub program's bytes, unchanged (their length is stored nowhere)
//   K, signed 32-bit, then the K bytes of the packed notebook
//   V, signed 32-bit, then the V bytes of the viewer program
//   R, signed 32-bit, then the R bytes of the viewer's runtime pack (the libraries, plugins and
//   font the viewer needs, compressed; the stub unpacks it)
// Nothing follows the runtime pack. The stub finds its own end and checks the total length.

// The largest length a length field can hold.
inline constexpr uint64_t kMaxNotebookExeLength = 0x7FFFFFFF;

// Writes the notebook executable outputPath from the four inputs, copying through a fixed
// buffer (no input is held whole). The output goes to a temporary file beside it that is renamed
// over outputPath at the end with mode 0755 (less the umask), so a failure leaves no partial
// output and an existing file as it was. Raises kn::Error naming the file and the problem for a
// input that is not a readable regular file, a packed notebook, viewer or runtime of 2 GiB or
// more, a
// input that changes its length while it is copied, and an output path that is one of the
// inputs itself (also through another name of the same file).
// Returns the size of the executable written.
uint64_t JoinNotebookExe(const std::string& stubPath, const std::string& kvtPath,
                         const std::string& viewerPath, const std::string& runtimePath,
                         const std::string& outputPath);

// Checks the programs of the editor's folder that a notebook executable is built from, those of
// them that are there: "Stubrun.exe" must be a whole ELF executable whose section header table
// ends the file (the stub finds the notebook behind its own bytes by that table, so anything
// else makes an executable that cannot run), "Kelvo_Notebook_Viewer.exe" a whole ELF
// executable. Raises kn::Error ("Cannot create the notebook executable: ...") for the first
// that fails. Missing ones are left to FindNotebookExeInputs.
void CheckNotebookExePrograms(const std::string& programFolder);

struct NotebookExeInputs {
    std::string stub;      // "Stubrun.exe" in the program's folder
    std::string notebook;  // "CompNotebook.kvt" in the staging folder
    std::string viewer;    // "Kelvo_Notebook_Viewer.exe" in the program's folder
    std::string runtime;   // "Kelvo_Notebook_Runtime.pack" in the program's folder
};

// Finds the four inputs of a notebook executable. When one of them is not an existing file, the
// message "Not find " + its name is shown for the first missing one (stub, packed notebook,
// viewer, runtime pack, in this order) and nothing is returned.
std::optional<NotebookExeInputs> FindNotebookExeInputs(const std::string& programFolder,
                                                       const std::string& stagingFolder);

}  // namespace kn
