/*
 * Builds a notebook executable by joining the stub, the packed notebook, the viewer and the
 * runtime pack into one file, and finds and checks those inputs in the program folder. Each entry
 * point first opens every input and records its size and identity, then checks the length limits
 * and makes sure the output is not one of the inputs. Only after that does WriteExe stream
 * everything through one shared buffer into an AtomicFile, which it commits once the last byte is
 * written. JoinNotebookExe reads the notebook from a file, while WriteNotebookExe takes it from a
 * callback that writes into the same output.
 */
#include "notebook/NotebookExe.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <span>
#include <vector>

#include "notebook/NotebookExeNames.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/ElfProgram.h"
#include "platform/base/Error.h"
#include "platform/base/FileIo.h"
#include "platform/base/Notifier.h"
#include "platform/base/Paths.h"
#include "platform/base/UniqueFd.h"

namespace kn {
namespace {

// One buffer of this size is allocated per build and reused for every input copied into that
// build.
constexpr size_t kCopyBlock = 64 * 1024;

// Keeps the path for messages, the open descriptor and the stat taken at open; st.st_size is both
// the number of bytes copied and the value written to the length field.
struct OpenInput {
    std::string path;
    UniqueFd fd;
    struct stat st {};
};

// The file is checked with fstat on the already open descriptor, so the regular-file check and the
// later reads concern the same file even if the path is replaced meanwhile.
OpenInput OpenForReading(const std::string& path) {
    OpenInput input{path, UniqueFd(open(path.c_str(), O_RDONLY | O_CLOEXEC)), {}};
    if (!input.fd.Valid())
        ThrowSystemError("Cannot open", path, errno);
    if (fstat(input.fd.Get(), &input.st) != 0)
        ThrowSystemError("Cannot read", path, errno);
    if (!S_ISREG(input.st.st_mode))
        throw Error("Cannot read \"" + path + "\": it is not a file");
    return input;
}

// The stub is never passed here because its length is stored nowhere in the output.
void CheckFitsLengthField(const OpenInput& input) {
    if (static_cast<uint64_t>(input.st.st_size) > kMaxNotebookExeLength) {
        throw Error("Cannot build a notebook executable from \"" + input.path +
                    "\": it is 2 GiB or more");
    }
}

// True when path names the same file as the open input (through any name or link).
bool SameFile(const std::string& path, const OpenInput& input) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    return st.st_dev == input.st.st_dev && st.st_ino == input.st.st_ino;
}

// Writes the low byte first; callers keep length within kMaxNotebookExeLength, so the cast to 32
// bits loses nothing.
void WriteLength(AtomicFile& out, uint64_t length) {
    const uint32_t value = static_cast<uint32_t>(length);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    out.Write(bytes, sizeof bytes);
}

// Copies exactly the length the input had when it was opened.
void CopyInput(const OpenInput& input, AtomicFile& out, std::vector<char>& buffer) {
    // A 150,000-byte input with a 65,536-byte buffer is read as 65,536, 65,536 and 18,928 bytes,
    // with more rounds if ReadSome returns less.
    uint64_t left = static_cast<uint64_t>(input.st.st_size);
    while (left > 0) {
        const size_t want = left < buffer.size() ? static_cast<size_t>(left) : buffer.size();
        const ssize_t n = ReadSome(input.fd.Get(), buffer.data(), want);
        if (n < 0)
            ThrowSystemError("Cannot read", input.path, errno);
        if (n == 0)
            throw Error("Cannot read \"" + input.path +
                        "\": it became shorter while it was copied");
        out.Write(buffer.data(), static_cast<size_t>(n));
        left -= static_cast<uint64_t>(n);
    }
    // Any byte found past the length recorded at open means the file grew during the copy.
    char extra;
    const ssize_t n = ReadSome(input.fd.Get(), &extra, 1);
    if (n != 0)
        throw Error("Cannot read \"" + input.path + "\": it became longer while it was copied");
}

// Each input is compared by device and inode, so another path or a link to an input is caught; an
// output path that does not exist yet passes.
void CheckNotAnInput(const std::string& outputPath, std::span<const OpenInput> inputs) {
    for (const OpenInput& input : inputs) {
        if (SameFile(outputPath, input)) {
            throw Error("Cannot write the notebook executable \"" + outputPath +
                        "\": it is the file \"" + input.path + "\" it is built from");
        }
    }
}

// The executable in one pass through its temporary file: the stub, the notebook's length (known
// once writeNotebook has written it, then filled in), the notebook, the viewer and the runtime,
// each behind its length; one flush to the disk before it replaces outputPath.
uint64_t WriteExe(const OpenInput& stub, const OpenInput& viewer, const OpenInput& runtime,
                  const std::string& outputPath, std::vector<char>& buffer,
                  const std::function<void(AtomicFile& out)>& writeNotebook) {
    AtomicFile out(outputPath, 0755, true);
    CopyInput(stub, out, buffer);
    // This is the offset right after the stub; a zero placeholder is written there and patched
    // once the notebook's size is known.
    const uint64_t lengthAt = out.Size();
    WriteLength(out, 0);
    writeNotebook(out);
    // The 4 subtracted is the placeholder itself: with a 10,000-byte stub, lengthAt is 10,000, and
    // a Size of 10,004 + K after the callback gives K.
    const uint64_t notebookSize = out.Size() - lengthAt - 4;
    // The callback's output can only be measured after it is written, and this throw happens
    // before Commit.
    if (notebookSize > kMaxNotebookExeLength) {
        throw Error("Cannot write the notebook executable \"" + outputPath +
                    "\": its packed notebook takes 2 GiB or more");
    }
    // Same little-endian order as WriteLength, written over the placeholder in place.
    const unsigned char length[4] = {static_cast<unsigned char>(notebookSize),
                                     static_cast<unsigned char>(notebookSize >> 8),
                                     static_cast<unsigned char>(notebookSize >> 16),
                                     static_cast<unsigned char>(notebookSize >> 24)};
    out.WriteAt(lengthAt, length, sizeof length);
    WriteLength(out, static_cast<uint64_t>(viewer.st.st_size));
    CopyInput(viewer, out, buffer);
    WriteLength(out, static_cast<uint64_t>(runtime.st.st_size));
    CopyInput(runtime, out, buffer);
    // Commit comes only after all four parts are written; the size returned is the stub's bytes
    // plus K + V + R plus 12 bytes of length fields.
    out.Commit();
    return out.Size();
}

// stat follows links, so a link to a regular file counts as existing.
bool IsExistingFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

uint64_t JoinNotebookExe(const std::string& stubPath, const std::string& kvtPath,
                         const std::string& viewerPath, const std::string& runtimePath,
                         const std::string& outputPath) {
    // Index 0 is the stub, 1 the notebook, 2 the viewer and 3 the runtime; all are opened before
    // any output exists, so a bad input throws first.
    const OpenInput inputs[] = {OpenForReading(stubPath), OpenForReading(kvtPath),
                                OpenForReading(viewerPath), OpenForReading(runtimePath)};
    CheckFitsLengthField(inputs[1]);
    CheckFitsLengthField(inputs[2]);
    CheckFitsLengthField(inputs[3]);
    CheckNotAnInput(outputPath, inputs);

    std::vector<char> buffer(kCopyBlock);
    // The callback copies the notebook file through the same buffer, and it runs only inside
    // WriteExe while inputs and buffer are still alive.
    return WriteExe(inputs[0], inputs[2], inputs[3], outputPath, buffer,
                    [&](AtomicFile& out) { CopyInput(inputs[1], out, buffer); });
}

uint64_t WriteNotebookExe(const NotebookExePrograms& programs, const std::string& outputPath,
                          const std::function<void(AtomicFile& out)>& writeNotebook) {
    // Index 0 is the stub, 1 the viewer and 2 the runtime; the notebook is not a file here, so
    // only its written size is checked, inside WriteExe.
    const OpenInput inputs[] = {OpenForReading(programs.stub), OpenForReading(programs.viewer),
                                OpenForReading(programs.runtime)};
    CheckFitsLengthField(inputs[1]);
    CheckFitsLengthField(inputs[2]);
    CheckNotAnInput(outputPath, inputs);

    std::vector<char> buffer(kCopyBlock);
    return WriteExe(inputs[0], inputs[1], inputs[2], outputPath, buffer, writeNotebook);
}

void CheckNotebookExePrograms(const std::string& programFolder) {
    // The runtime pack is not checked here, and a program that is missing is skipped rather than
    // reported.
    for (const char* name : {kStubProgramName, kViewerProgramName}) {
        const std::string path = JoinPath(programFolder, name);
        if (!IsExistingFile(path)) {
            continue;
        }
        try {
            const OpenInput program = OpenForReading(path);
            const uint64_t size = static_cast<uint64_t>(program.st.st_size);
            CheckElfExecutable(program.fd.Get(), size, path);
            // Only the stub must end exactly where its ELF program ends: a 20,000-byte stub whose
            // program ends at 19,500 is reported with 500 trailing bytes.
            if (name == std::string_view(kStubProgramName)) {
                const uint64_t end = ElfProgramEnd(program.fd.Get(), size, path);
                if (end != size) {
                    throw Error("\"" + path + "\" is damaged: " + std::to_string(size - end) +
                                " bytes follow its program");
                }
            }
        } catch (const Error& e) {
            // Every Error from opening or checking gets the same prefix, and the loop stops at the
            // first program that fails.
            throw Error(std::string("Cannot create the notebook executable: ") + e.what());
        }
    }
}

std::optional<NotebookExePrograms> FindNotebookExePrograms(const std::string& programFolder) {
    NotebookExePrograms programs{JoinPath(programFolder, kStubProgramName),
                                 JoinPath(programFolder, kViewerProgramName),
                                 JoinPath(programFolder, kRuntimePackName)};
    // Pairs each path with its file name so the loop reports the first missing file, in the order
    // stub, viewer, runtime pack.
    const std::pair<const std::string*, const char*> checks[] = {
        {&programs.stub, kStubProgramName},
        {&programs.viewer, kViewerProgramName},
        {&programs.runtime, kRuntimePackName}};
    for (const auto& [path, name] : checks) {
        if (!IsExistingFile(*path)) {
            ShowMessage(std::string("Not find ") + name);
            return std::nullopt;
        }
    }
    return programs;
}

std::optional<NotebookExeInputs> FindNotebookExeInputs(const std::string& programFolder,
                                                       const std::string& stagingFolder) {
    // Only the packed notebook comes from the staging folder; the other three come from the
    // program folder.
    NotebookExeInputs inputs{
        JoinPath(programFolder, kStubProgramName), JoinPath(stagingFolder, kPackedNotebookName),
        JoinPath(programFolder, kViewerProgramName), JoinPath(programFolder, kRuntimePackName)};
    const std::pair<const std::string*, const char*> checks[] = {
        {&inputs.stub, kStubProgramName},
        {&inputs.notebook, kPackedNotebookName},
        {&inputs.viewer, kViewerProgramName},
        {&inputs.runtime, kRuntimePackName}};
    for (const auto& [path, name] : checks) {
        if (!IsExistingFile(*path)) {
            ShowMessage(std::string("Not find ") + name);
            return std::nullopt;
        }
    }
    return inputs;
}

}  // namespace kn
