/*
 * Locates the parts that follow the stub program inside a notebook executable. The stub's end
 * comes from its program, and from there a chain of three 4-byte lengths is read. Each length sits
 * directly after the data of the one before, and they give the notebook, the viewer program and
 * its runtime. The file is rejected if the computed end falls short of the file size or runs past
 * it.
 */
#include "stub/ExeLayout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/ElfProgram.h"
#include "platform/base/Error.h"

namespace kn {

NotebookExeLayout ReadNotebookExeLayout(int fd, const std::string& name) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        ThrowSystemError("Cannot read", name, errno);
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);

    NotebookExeLayout layout;
    layout.stubSize = ElfProgramEnd(fd, fileSize, name);
    if (fileSize == layout.stubSize)
        throw Error("\"" + name + "\" holds no notebook: nothing follows its program");

    const auto readLength = [&](uint64_t offset, const char* what) {
        // Each length field must lie inside the file, and what each length counts must fit behind
        // it.
        if (offset > fileSize || fileSize - offset < 4) {
            throw Error("\"" + name + "\" is damaged: it ends inside the length of the " + what);
        }
        unsigned char bytes[4];
        ReadExactAt(fd, offset, bytes, sizeof bytes, name);
        const uint64_t length = ElfField(bytes, 4, false);
        // A value above 0x7FFFFFFF would be negative when read as a signed 32-bit number.
        if (length > 0x7FFFFFFF)
            throw Error("\"" + name + "\" is damaged: the length of the " + what + " is negative");
        // The check subtracts from the remaining room, which the first check keeps at 4 or more,
        // so no sum can overflow.
        if (length > fileSize - offset - 4) {
            throw Error("\"" + name + "\" is damaged: the " + what +
                        " runs past the end of the file");
        }
        return length;
    };
    layout.notebookOffset = layout.stubSize + 4;
    layout.notebookSize = readLength(layout.stubSize, "notebook");
    const uint64_t viewerLengthAt = layout.notebookOffset + layout.notebookSize;
    layout.viewerOffset = viewerLengthAt + 4;
    layout.viewerSize = readLength(viewerLengthAt, "viewer program");
    const uint64_t runtimeLengthAt = layout.viewerOffset + layout.viewerSize;
    layout.runtimeOffset = runtimeLengthAt + 4;
    layout.runtimeSize = readLength(runtimeLengthAt, "viewer's runtime");

    // For example, stub 1000, K 50, V 200 and R 300 put the lengths at 1000, 1054 and 1258, and
    // the total is 1562.
    const uint64_t expected =
        layout.stubSize + 12 + layout.notebookSize + layout.viewerSize + layout.runtimeSize;
    if (expected != fileSize) {
        throw Error("\"" + name + "\" is damaged: it holds " + std::to_string(fileSize) +
                    " bytes where the stub, the notebook, the viewer, its runtime and their "
                    "lengths add up to " +
                    std::to_string(expected));
    }
    return layout;
}

}  // namespace kn
