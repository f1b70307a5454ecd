/*
 * Tests that join a stub program, a packed notebook, a viewer and a runtime pack into one
 * executable, and that find those four inputs. Each case builds a fresh Inputs fixture in its own
 * temporary folder, so every case starts from real files with known contents. The join tests check
 * the byte layout (the stub, then three parts each led by a 4-byte length), the output's mode,
 * that an old output is replaced by a rename or left alone, and that refused joins leave no file
 * behind. The last test checks that FindNotebookExeInputs reports only the first missing input,
 * through the installed notifier.
 */
#include "notebook/NotebookExe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "notebook/FilePack.h"
#include "notebook/NotebookExeNames.h"
#include "platform/base/Error.h"
#include "platform/base/Notifier.h"
#include "platform/base/Paths.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/TempDir.h"

namespace kn {
namespace {

// Keeps every message in the order shown, so a test can compare the exact list of reports; it
// receives them once ScopedNotifier installs it.
class MessageRecorder : public INotifier {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// Sets the process umask for the life of the object and restores the earlier one on destruction,
// so the expected mode 0755 does not depend on the umask the test runner started with.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(umask(mask)) {}
    ~ScopedUmask() { umask(previous_); }

private:
    mode_t previous_;
};

// Bytes that differ by seed and by position, so a part copied to the wrong place is caught. For
// example, seed 1 gives 1, 8, 15 for i = 0, 1, 2, and the modulo wraps larger values back to below
// 251.
std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) % 251);
    return bytes;
}

// Lowest byte first: 0x00000102 gives the bytes 02 01 00 00. Each cast to char keeps only the low
// 8 bits of the shifted value.
std::string LittleEndian32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// The 07777 mask drops the file-type bits and keeps the permission, setuid, setgid and sticky
// bits, so the result compares directly with 0755.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A program folder with a stub and a viewer, and a staging folder with a real packed notebook.
struct Inputs {
    test::TempDir dir;
    std::string program = dir.File("program");
    std::string staging = dir.File("staging");
    std::string stub = JoinPath(program, kStubProgramName);
    std::string viewer = JoinPath(program, kViewerProgramName);
    std::string runtime = JoinPath(program, kRuntimePackName);
    std::string kvt = JoinPath(staging, kPackedNotebookName);
    std::string output = dir.File("out/My notebook.exe");

    // A stub of 1025 bytes unless told otherwise; Names.txt and a 5000-byte Notes.txt are packed
    // into the notebook so that unpacking it can be checked later.
    explicit Inputs(size_t stubSize = 1025) {
        mkdir(program.c_str(), 0755);
        mkdir(staging.c_str(), 0700);
        mkdir(dir.File("out").c_str(), 0755);
        test::WriteFileBytes(stub, Pattern(stubSize, 1));
        test::WriteFileBytes(viewer, Pattern(3000, 2));
        test::WriteFileBytes(runtime, Pattern(700, 4));
        const std::string names = JoinPath(staging, "Names.txt");
        const std::string notes = JoinPath(staging, "Notes.txt");
        test::WriteFileBytes(names, "First\r\nSecond\r\n");
        test::WriteFileBytes(notes, Pattern(5000, 3));
        PackFiles({names, notes}, kvt);
    }
};

TEST(NotebookExeTest, JoinLaysOutStubLengthNotebookLengthViewerLengthRuntime) {
    ScopedUmask mask(022);
    // Covers an empty stub and sizes just below, at and just above 1024.
    for (size_t stubSize : {0u, 1023u, 1024u, 1025u}) {
        SCOPED_TRACE(stubSize);
        Inputs p(stubSize);
        const uint64_t written = JoinNotebookExe(p.stub, p.kvt, p.viewer, p.runtime, p.output);

        const std::string stub = test::ReadFileBytes(p.stub);
        const std::string kvt = test::ReadFileBytes(p.kvt);
        const std::string viewer = test::ReadFileBytes(p.viewer);
        const std::string runtime = test::ReadFileBytes(p.runtime);
        const std::string out = test::ReadFileBytes(p.output);
        // The 12 bytes are the three 4-byte lengths, one before the notebook, the viewer and the
        // runtime. With a 1025-byte stub and a notebook of K bytes this is 1025 + 12 + K + 3000 +
        // 700.
        ASSERT_EQ(out.size(), stubSize + 12 + kvt.size() + viewer.size() + runtime.size());
        EXPECT_EQ(written, out.size());
        EXPECT_EQ(out, stub + LittleEndian32(static_cast<uint32_t>(kvt.size())) + kvt +
                           LittleEndian32(static_cast<uint32_t>(viewer.size())) + viewer +
                           LittleEndian32(static_cast<uint32_t>(runtime.size())) + runtime);
        EXPECT_EQ(ModeOf(p.output), 0755u);
        // Only the final name is in the folder, so no temporary file stays after a successful
        // join.
        EXPECT_EQ(test::FolderNames(p.dir.File("out")), std::set<std::string>{"My notebook.exe"});

        // The notebook taken back out of the executable unpacks to what was packed.
        const std::string extracted = p.dir.File("extracted.kvt");
        // The notebook starts right after the stub and its own 4-byte length, at offset stubSize +
        // 4.
        test::WriteFileBytes(extracted, out.substr(stubSize + 4, kvt.size()));
        const std::string unpacked = p.dir.File("unpacked");
        mkdir(unpacked.c_str(), 0700);
        UnpackFiles(extracted, unpacked);
        EXPECT_EQ(test::ReadFileBytes(JoinPath(unpacked, "Names.txt")), "First\r\nSecond\r\n");
        EXPECT_EQ(test::ReadFileBytes(JoinPath(unpacked, "Notes.txt")), Pattern(5000, 3));
    }
}

TEST(NotebookExeTest, AnExistingOutputIsReplacedWholeOrNotAtAll) {
    ScopedUmask mask(022);
    Inputs p;
    test::WriteFileBytes(p.output, "old notebook executable");
    // A mode other than 0755, so the later check shows the new file gets 0755 instead of keeping
    // the old file's mode.
    chmod(p.output.c_str(), 0600);
    // A second name of the old file shows that it was replaced by a rename, never rewritten.
    const std::string oldName = p.dir.File("old-name.exe");
    ASSERT_EQ(link(p.output.c_str(), oldName.c_str()), 0);

    // A join that fails leaves the old output as it was, and no temporary file.
    unlink(p.viewer.c_str());
    EXPECT_THROW(JoinNotebookExe(p.stub, p.kvt, p.viewer, p.runtime, p.output), Error);
    EXPECT_EQ(test::ReadFileBytes(p.output), "old notebook executable");
    EXPECT_EQ(test::FolderNames(p.dir.File("out")), std::set<std::string>{"My notebook.exe"});

    test::WriteFileBytes(p.viewer, "viewer");
    JoinNotebookExe(p.stub, p.kvt, p.viewer, p.runtime, p.output);
    EXPECT_EQ(test::ReadFileBytes(p.output).size(),
              1025 + 12 + test::ReadFileBytes(p.kvt).size() + 6 + 700);
    EXPECT_EQ(ModeOf(p.output), 0755u);
    // The second name still holds the old bytes, so the output name now points at a new file
    // rather than the old one rewritten in place.
    EXPECT_EQ(test::ReadFileBytes(oldName), "old notebook executable");
    EXPECT_EQ(test::FolderNames(p.dir.File("out")), std::set<std::string>{"My notebook.exe"});
}

// Each case reaches an input file by some path used as the output; the join must refuse it, name
// that path in its error, and change no input and no folder.
TEST(NotebookExeTest, RefusesAnOutputThatIsOneOfItsInputs) {
    struct Case {
        const char* name;
        std::function<std::string(Inputs&)> output;
    } cases[] = {
        {"the stub", [](Inputs& p) { return p.stub; }},
        {"the viewer", [](Inputs& p) { return p.viewer; }},
        {"the packed notebook", [](Inputs& p) { return p.kvt; }},
        {"the runtime pack", [](Inputs& p) { return p.runtime; }},
        {"the stub through a dot folder",
         [](Inputs& p) { return p.program + "/./" + kStubProgramName; }},
        {"a link to the stub",
         [](Inputs& p) {
             const std::string link = p.dir.File("out/link.exe");
             symlink(p.stub.c_str(), link.c_str());
             return link;
         }},
        {"a second name of the viewer",
         [](Inputs& p) {
             const std::string second = p.dir.File("out/second.exe");
             // A hard link is the viewer under another name in the output folder, so only the
             // file's identity shows it is an input.
             link(p.viewer.c_str(), second.c_str());
             return second;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inputs p;
        const std::string output = c.output(p);
        const std::string stub = test::ReadFileBytes(p.stub);
        const std::string viewer = test::ReadFileBytes(p.viewer);
        const std::string kvt = test::ReadFileBytes(p.kvt);
        const std::set<std::string> before = test::FolderNames(p.dir.File("out"));
        try {
            JoinNotebookExe(p.stub, p.kvt, p.viewer, p.runtime, output);
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(output), std::string::npos) << e.what();
        }
        EXPECT_EQ(test::ReadFileBytes(p.stub), stub);
        EXPECT_EQ(test::ReadFileBytes(p.viewer), viewer);
        EXPECT_EQ(test::ReadFileBytes(p.kvt), kvt);
        EXPECT_EQ(test::FolderNames(p.dir.File("out")), before);
        // The program folder still holds just its three files, so nothing was staged there.
        EXPECT_EQ(test::FolderNames(p.program),
                  (std::set<std::string>{kStubProgramName, kViewerProgramName, kRuntimePackName}));
    }
}

// Each case spoils one input; the error must contain the given text and the output folder must
// stay empty.
TEST(NotebookExeTest, RefusesInputsItCannotJoin) {
    struct Case {
        const char* name;
        std::function<void(Inputs&)> spoil;
        const char* message;
    } cases[] = {
        {"missing stub", [](Inputs& p) { unlink(p.stub.c_str()); }, kStubProgramName},
        {"missing notebook", [](Inputs& p) { unlink(p.kvt.c_str()); }, kPackedNotebookName},
        {"viewer that is a folder",
         [](Inputs& p) {
             unlink(p.viewer.c_str());
             mkdir(p.viewer.c_str(), 0755);
         },
         "not a file"},
        // Sparse files: the length fields are signed 32-bit numbers.
        {"notebook of 2 GiB", [](Inputs& p) { truncate(p.kvt.c_str(), 0x80000000LL); },
         "2 GiB or more"},
        {"viewer of 4 GiB and 5 bytes",
         [](Inputs& p) { truncate(p.viewer.c_str(), 0x100000005LL); }, "2 GiB or more"},
        {"runtime of 2 GiB", [](Inputs& p) { truncate(p.runtime.c_str(), 0x80000000LL); },
         "2 GiB or more"},
        {"missing runtime", [](Inputs& p) { unlink(p.runtime.c_str()); }, kRuntimePackName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inputs p;
        c.spoil(p);
        try {
            JoinNotebookExe(p.stub, p.kvt, p.viewer, p.runtime, p.output);
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_TRUE(test::FolderNames(p.dir.File("out")).empty());
    }
}

// The cases fix the order of the search: stub, packed notebook, viewer, runtime pack, with only
// the first missing one reported.
TEST(NotebookExeTest, FindInputsNamesTheFirstMissingOne) {
    struct Case {
        const char* name;
        std::function<void(Inputs&)> spoil;
        const char* message;  // nullptr: all four are found
    } cases[] = {
        {"all there", [](Inputs&) {}, nullptr},
        {"no stub", [](Inputs& p) { unlink(p.stub.c_str()); }, "Not find Stubrun.exe"},
        {"stub is a folder",
         [](Inputs& p) {
             unlink(p.stub.c_str());
             // A folder with the stub's name counts as missing, the same as no stub at all.
             mkdir(p.stub.c_str(), 0755);
         },
         "Not find Stubrun.exe"},
        {"no packed notebook", [](Inputs& p) { unlink(p.kvt.c_str()); },
         "Not find CompNotebook.kvt"},
        {"no viewer", [](Inputs& p) { unlink(p.viewer.c_str()); },
         "Not find Kelvo_Notebook_Viewer.exe"},
        {"no runtime pack", [](Inputs& p) { unlink(p.runtime.c_str()); },
         "Not find Kelvo_Notebook_Runtime.pack"},
        {"no viewer and no runtime pack",
         [](Inputs& p) {
             unlink(p.viewer.c_str());
             unlink(p.runtime.c_str());
         },
         "Not find Kelvo_Notebook_Viewer.exe"},
        {"nothing there",
         [](Inputs& p) {
             unlink(p.stub.c_str());
             unlink(p.kvt.c_str());
             unlink(p.viewer.c_str());
         },
         "Not find Stubrun.exe"},
        {"no viewer and no packed notebook",
         [](Inputs& p) {
             unlink(p.kvt.c_str());
             unlink(p.viewer.c_str());
         },
         "Not find CompNotebook.kvt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inputs p;
        c.spoil(p);
        MessageRecorder recorder;
        ScopedNotifier scoped(recorder);
        // Empty when an input is missing; then the only report is the single message from the
        // notifier.
        const auto found = FindNotebookExeInputs(p.program, p.staging);
        if (!c.message) {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->stub, p.stub);
            EXPECT_EQ(found->notebook, p.kvt);
            EXPECT_EQ(found->viewer, p.viewer);
            EXPECT_EQ(found->runtime, p.runtime);
            EXPECT_TRUE(recorder.messages.empty());
        } else {
            EXPECT_FALSE(found.has_value());
            EXPECT_EQ(recorder.messages, std::vector<std::string>{c.message});
        }
    }
}

}  // namespace
}  // namespace kn
