// Create EXE through its work function and its command: the executable's layout, the packed
// notebook inside it, the missing pieces, and ExeMode and the progress window on every way out.
#include <dirent.h>
#include <sys/stat.h>

#include <QLocale>
#include <QRegularExpression>
#include <QTimer>
#include <cstring>

#include "dialogs/InfoForm.h"
#include "dialogs/OpenSaveGeneralForm.h"
#include "notebook/FilePack.h"
#include "notebook/NotebookExeNames.h"
#include "notebook/StagingText.h"
#include "platform/base/Notifier.h"
#include "platform/base/Paths.h"
#include "tests/dialogs/DialogPages.h"
#include "tests/mainwindow/StoreFixture.h"
#include "tests/support/ElfStandIn.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

// Keeps every text passed to ShowMessage in arrival order, so a test can compare the exact
// sequence of notices, including one that appears twice.
struct MessageRecorder : INotifier {
    std::vector<std::string> messages;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

// Reads a 4-byte length in host byte order; memcpy avoids an unaligned int read. It does no bounds
// check, so callers must first assert that offset + 4 fits, as the test does with size > s + 8.
int32_t LengthAt(const std::string& bytes, size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Each test starts with two images and an annotation already in the editor. Pieces are written
// into programs on demand, and outputs go into out.
class NotebookExeCommandTest : public StoreFixture {
protected:
    void SetUp() override {
        Start();
        AddImage(QStringLiteral("Harbour"), "first line|second line|");
        // The second name is non-ASCII, so the check of the packed Names.txt also shows that such
        // names survive packing.
        AddImage(QStringLiteral("Дом у моря"), "one|");
        parts().Notes.ed_Annotation()->setText(QStringLiteral("Summer 2026"));
    }

    // The editor's folder with stand-in pieces whose lengths are not multiples of 1024.
    void PlacePieces(bool stub, bool viewer, bool runtime = true) {
        // Each flag writes one piece under its fixed name. A false flag leaves that piece absent
        // from the folder, which is how the missing-piece cases are built.
        if (stub)
            WriteFileBytes(programs.File(kStubProgramName), stubBytes);
        if (viewer)
            WriteFileBytes(programs.File(kViewerProgramName), viewerBytes);
        if (runtime)
            WriteFileBytes(programs.File(kRuntimePackName), runtimeBytes);
    }

    // Nothing of the command's staging is left under the cache root.
    std::vector<std::string> CacheLeftovers() const {
        std::vector<std::string> left;
        // Every name found under the kelvonotebook folder of the scoped cache home counts as a
        // leftover. An empty result means the command's staging was removed on that exit path.
        for (const std::string& name : FolderEntries(JoinPath(home.CacheHome(), "kelvonotebook")))
            left.push_back(name);
        return left;
    }

    // CacheHome comes from this scoped home, so CacheLeftovers looks only at this test's cache.
    ScopedUserHome home;
    TempDir programs;
    TempDir out;
    MessageRecorder messages;
    // Members are initialised in declaration order, so messages must stay declared above this
    // scope, which takes a reference to it.
    ScopedNotifier notifierScope{messages};
    // Each piece has its own fill letter and end marker. A piece that is misplaced, swapped or cut
    // short therefore fails the substr comparisons instead of matching by chance.
    const std::string stubBytes = ElfStandIn(1033, 's', "STUB-END");
    const std::string viewerBytes = ElfStandIn(3010, 'v', "VIEWER-END");
    const std::string runtimeBytes = std::string(1500, 'r') + "RUNTIME-END";
};

TEST_F(NotebookExeCommandTest,
       JoinsStubPackedNotebookViewerAndRuntimeAndPacksWhatSaveNotebookPacks) {
    PlacePieces(true, true);
    const std::string exe = out.File("Book.exe");
    // ExeMode is set to 1 before the call, so the later check for 0 shows that the command reset
    // it.
    parts().Held.SetExeMode(1);
    form().BuildNotebookExe(exe, programs.Path());

    // The streamed front() is evaluated only when the expectation fails, which is when the vector
    // is non-empty.
    EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(parts().Held.ExeMode(), 0);
    EXPECT_FALSE(program->InfoForm->isVisible());
    // The status bar names the executable and tells its size, in units of powers of 1000 as
    // their names say ("kB", "MB"), to the one decimal it shows.
    const double written = static_cast<double>(ReadFileBytes(exe).size());
    const QString caption = parts().Status.pn_NameNotebook()->Caption();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("^Book\\.exe \\(([0-9.]+) (bytes|kB|MB)\\)$"))
            .match(caption);
    ASSERT_TRUE(size.hasMatch()) << caption.toStdString();
    const double unit = size.captured(2) == QStringLiteral("MB")   ? 1e6
                        : size.captured(2) == QStringLiteral("kB") ? 1e3
                                                                   : 1;
    // The caption rounds to one decimal, so it can be off by up to 0.05 unit, plus half a byte.
    // For example, 12,345 bytes shown as "12.3 kB" gives 12,300, a difference of 45, which is
    // within 50.5.
    EXPECT_NEAR(size.captured(1).toDouble() * unit, written, 0.05 * unit + 0.5)
        << caption.toStdString();
    // The window keeps what it last showed: the command's own texts, the bar at its end.
    EXPECT_EQ(test::ProgressPage(*program->InfoForm).Label1()->text(),
              QStringLiteral("Create Notebook executable file"));
    EXPECT_EQ(test::ProgressPage(*program->InfoForm).Label2()->text(), QStringLiteral("Book.exe"));
    // The bar's maximum and its final position are both 2 + 3, so the bar ended full.
    EXPECT_EQ(test::ProgressPage(*program->InfoForm).ProgressBar1()->Max(), 2 + 3);
    EXPECT_EQ(test::ProgressPage(*program->InfoForm).ProgressBar1()->Position(), 2 + 3);
    EXPECT_TRUE(CacheLeftovers().empty());

    struct stat st;
    ASSERT_EQ(stat(exe.c_str(), &st), 0);
    // The mask 0111 checks that the execute bits for owner, group and others are all set.
    EXPECT_EQ(st.st_mode & 0111, 0111u);
    // Expected layout: stub, 4-byte k, packed notebook (k bytes), 4-byte v, viewer, 4-byte r,
    // runtime. With a 1000-byte stub and k = 200, v sits at 1204 and the viewer starts at 1208.
    const std::string bytes = ReadFileBytes(exe);
    const size_t s = stubBytes.size();
    // This guarantees that the first length read at s stays inside the file.
    ASSERT_GT(bytes.size(), s + 8);
    EXPECT_EQ(bytes.substr(0, s), stubBytes);
    const int32_t k = LengthAt(bytes, s);
    // A negative k cast to size_t would become a huge offset, so the test stops here instead of
    // reading out of range.
    ASSERT_GT(k, 0);
    const int32_t v = LengthAt(bytes, s + 4 + static_cast<size_t>(k));
    EXPECT_EQ(v, static_cast<int32_t>(viewerBytes.size()));
    const size_t viewerAt = s + 8 + static_cast<size_t>(k);
    EXPECT_EQ(bytes.substr(viewerAt, viewerBytes.size()), viewerBytes);
    const int32_t r = LengthAt(bytes, viewerAt + viewerBytes.size());
    EXPECT_EQ(r, static_cast<int32_t>(runtimeBytes.size()));
    // The total counts the three 4-byte length fields, so no gap or extra bytes may sit between or
    // after the pieces.
    EXPECT_EQ(bytes.size(),
              s + 12 + static_cast<size_t>(k) + static_cast<size_t>(v) + static_cast<size_t>(r));
    // Comparing from the runtime's start to the end of the file also proves that nothing trails
    // the runtime.
    EXPECT_EQ(bytes.substr(viewerAt + viewerBytes.size() + 4), runtimeBytes);

    // The packed notebook: the four entries of a notebook file, the images in the inner pack.
    TempDir unpacked;
    // The k bytes after the first length are written out as a standalone pack and unpacked like a
    // notebook file.
    WriteFileBytes(unpacked.File("kvt"), bytes.substr(s + 4, static_cast<size_t>(k)));
    const std::string entries = unpacked.File("entries");
    mkdir(entries.c_str(), 0700);
    UnpackFiles(unpacked.File("kvt"), entries);
    EXPECT_EQ(FolderEntries(entries), (std::vector<std::string>{"Annotation.txt", "CompImage.spt",
                                                                "Names.txt", "Notes.txt"}));
    EXPECT_EQ(ReadTextLines(JoinPath(entries, "Names.txt")),
              (std::vector<std::string>{"Harbour", "Дом у моря"}));
    EXPECT_EQ(ReadTextLines(JoinPath(entries, "Notes.txt")),
              (std::vector<std::string>{"first line|second line|", "one|"}));
    EXPECT_EQ(ReadTextLines(JoinPath(entries, "Annotation.txt")),
              (std::vector<std::string>{"Summer 2026"}));
    const std::string images = unpacked.File("images");
    mkdir(images.c_str(), 0700);
    UnpackFiles(JoinPath(entries, "CompImage.spt"), images);
    EXPECT_EQ(FolderEntries(images), (std::vector<std::string>{"1_Image.jpg", "2_Image.jpg"}));
    // The bytes FF D8 are the JPEG start-of-image marker, so the inner pack holds JPEG data.
    EXPECT_EQ(ReadFileBytes(JoinPath(images, "1_Image.jpg")).substr(0, 2), "\xFF\xD8");
}

TEST_F(NotebookExeCommandTest, AMissingPieceShowsItsMessageAndWritesNothing) {
    struct Row {
        const char* what;
        bool stub;
        bool viewer;
        bool runtime;
        const char* message;
    };
    const Row rows[] = {
        {"no stub", false, true, true, "Not find Stubrun.exe"},
        {"no viewer", true, false, true, "Not find Kelvo_Notebook_Viewer.exe"},
        {"no runtime", true, true, false, "Not find Kelvo_Notebook_Runtime.pack"},
        {"neither", false, false, false, "Not find Stubrun.exe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir folder;
        if (row.stub)
            WriteFileBytes(JoinPath(folder.Path(), kStubProgramName), stubBytes);
        if (row.viewer)
            WriteFileBytes(JoinPath(folder.Path(), kViewerProgramName), viewerBytes);
        if (row.runtime)
            WriteFileBytes(JoinPath(folder.Path(), kRuntimePackName), runtimeBytes);
        const std::string fresh = out.File(std::string(row.what) + ".exe");
        const std::string existing = out.File(std::string(row.what) + "-old.exe");
        WriteFileBytes(existing, "an earlier build");
        // The messages and the caption are reset for each row, so the checks see only that row's
        // two runs.
        messages.messages.clear();
        parts().Status.pn_NameNotebook()->SetCaption(QStringLiteral("holiday.kvb"));

        // Each row runs the command twice: once for a path that does not exist, which must stay
        // absent, and once for an existing file, which must keep its bytes. Each run adds one
        // message.
        for (const std::string& target : {fresh, existing}) {
            parts().Held.SetExeMode(1);
            form().BuildNotebookExe(target, folder.Path());
            EXPECT_EQ(parts().Held.ExeMode(), 0);
            EXPECT_FALSE(program->InfoForm->isVisible());
            // Only an executable that was written is named in the status bar.
            EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), QStringLiteral("holiday.kvb"));
        }
        EXPECT_EQ(messages.messages, (std::vector<std::string>{row.message, row.message}));
        EXPECT_FALSE(PathExists(fresh));
        EXPECT_EQ(ReadFileBytes(existing), "an earlier build");
        EXPECT_TRUE(CacheLeftovers().empty());
    }
    EXPECT_TRUE(errors.errors.empty());
}

// The notebook is packed straight into the executable's temporary file: an image that fails
// part way leaves no executable, an earlier one as it was, and nothing in the cache.
TEST_F(NotebookExeCommandTest, AnImageThatFailsPartWayLeavesTheOldExecutableAndNothingElse) {
    PlacePieces(true, true);
    const std::string exe = out.File("Book.exe");
    WriteFileBytes(exe, "an earlier build");
    // This becomes the third image, which is why the error names "Frame 3".
    AppendUndecodableImage(QStringLiteral("broken"));
    parts().Status.pn_NameNotebook()->SetCaption(QStringLiteral("holiday.kvb"));
    parts().Held.SetExeMode(1);
    // The failure is thrown and recorded through RunGuarded as exactly one error, not as a
    // notifier message.
    RunGuarded([&] { form().BuildNotebookExe(exe, programs.Path()); });

    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors.front(), "Cannot save \"Frame 3 broken\": the picture is damaged");
    EXPECT_EQ(ReadFileBytes(exe), "an earlier build");
    // Only Book.exe remains in out, so no temporary file is left beside it.
    EXPECT_EQ(FolderEntries(out.Path()), std::vector<std::string>{"Book.exe"});
    EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), QStringLiteral("holiday.kvb"));
    EXPECT_EQ(parts().Held.ExeMode(), 0);
    EXPECT_FALSE(program->InfoForm->isVisible());
    EXPECT_TRUE(CacheLeftovers().empty());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(NotebookExeCommandTest, AnOutputThatIsOneOfThePiecesIsRefusedAndThePieceKept) {
    PlacePieces(true, true);
    // The output path is the piece's own file. The error must name that path, and the piece's
    // bytes must be unchanged afterwards.
    for (const char* piece : {kStubProgramName, kViewerProgramName}) {
        SCOPED_TRACE(piece);
        errors.errors.clear();
        const std::string path = programs.File(piece);
        const std::string before = ReadFileBytes(path);
        parts().Held.SetExeMode(1);
        parts().Status.pn_NameNotebook()->SetCaption(QStringLiteral("holiday.kvb"));
        // As the command runs it: inside the guard.
        RunGuarded([&] { form().BuildNotebookExe(path, programs.Path()); });
        EXPECT_EQ(parts().Status.pn_NameNotebook()->Caption(), QStringLiteral("holiday.kvb"));
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_NE(errors.errors.front().find(path), std::string::npos) << errors.errors.front();
        EXPECT_EQ(ReadFileBytes(path), before);
        EXPECT_EQ(parts().Held.ExeMode(), 0);
        EXPECT_FALSE(program->InfoForm->isVisible());
        EXPECT_TRUE(CacheLeftovers().empty());
    }
}

// A stub or viewer that would make an executable that cannot run, or an output that may not be
// replaced, stops the command before anything is staged or written.
TEST_F(NotebookExeCommandTest, DamagedProgramsAndAReadOnlyOutputAreRefusedBeforeAnythingIsWritten) {
    std::string relocatable = viewerBytes;
    // Byte 16 of an ELF header starts e_type. In little-endian order, the value 1 there is ET_REL,
    // which marks a relocatable object and not an executable.
    relocatable[16] = 1;
    const struct {
        const char* what;
        std::string stub;
        std::string viewer;
        mode_t outputMode;
        const char* message;
    } rows[] = {
        {"stub cut short", stubBytes.substr(0, 900), viewerBytes, 0644, "is damaged"},
        {"stub with bytes behind its program", stubBytes + "appended", viewerBytes, 0644,
         "8 bytes follow its program"},
        {"stub that is a script", "#!/bin/sh\necho hello\n", viewerBytes, 0644, "is not a program"},
        {"viewer cut short", stubBytes, viewerBytes.substr(0, 2000), 0644,
         "is shorter than the program it holds"},
        {"viewer that is no executable", stubBytes, relocatable, 0644, "is not a program"},
        {"read-only output", stubBytes, viewerBytes, 0444, "\"Old.exe\" is read-only."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir folder;
        WriteFileBytes(JoinPath(folder.Path(), kStubProgramName), row.stub);
        WriteFileBytes(JoinPath(folder.Path(), kViewerProgramName), row.viewer);
        const std::string output = out.File("Old.exe");
        WriteFileBytes(output, "an earlier build");
        chmod(output.c_str(), row.outputMode);
        errors.errors.clear();
        parts().Held.SetExeMode(1);
        RunGuarded([&] { form().BuildNotebookExe(output, folder.Path()); });
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_NE(errors.errors.front().find(row.message), std::string::npos)
            << errors.errors.front();
        EXPECT_EQ(ReadFileBytes(output), "an earlier build");
        EXPECT_EQ(FolderEntries(out.Path()), std::vector<std::string>{"Old.exe"});
        EXPECT_EQ(parts().Held.ExeMode(), 0);
        EXPECT_FALSE(program->InfoForm->isVisible());
        EXPECT_TRUE(CacheLeftovers().empty());
        EXPECT_TRUE(messages.messages.empty());
        chmod(output.c_str(), 0644);
    }
}

TEST_F(NotebookExeCommandTest, TheDialogListsExecutablesWhileItShowsAndCancellingWritesNothing) {
    PlacePieces(true, true);
    TOpenSaveGeneralForm& dialog = *program->OpenSaveGeneralForm;
    const test::NotebookDialogPage page(dialog);
    int modeWhileShown = -1;
    QString extensionWhileShown, captionWhileShown;
    // The callback runs while the dialog is open. It records the mode, extension and caption the
    // command set, then cancels.
    WhenShown(dialog, [&] {
        modeWhileShown = parts().Held.ExeMode();
        extensionWhileShown = dialog.ListedExtension();
        captionWhileShown = page.DrawPanel()->Caption();
        page.Edit2()->setText(QStringLiteral("Cancelled"));
        page.bt_CancelOpen()->click();
    });
    parts().Run(Command::CreateExe);
    EXPECT_EQ(modeWhileShown, 1);
    EXPECT_EQ(extensionWhileShown, QStringLiteral(".exe"));
    EXPECT_EQ(captionWhileShown, QStringLiteral("Save Notebook executable file"));
    EXPECT_EQ(parts().Held.ExeMode(), 0);
    // After cancelling, the dialog's listed extension is back to .kvb and ExeMode is back to 0.
    EXPECT_EQ(dialog.ListedExtension(), QStringLiteral(".kvb"));
    EXPECT_TRUE(CacheLeftovers().empty());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(NotebookExeCommandTest, AnEmptyStripAsksNothing) {
    // ClearAll leaves no images, so CreateExe should return without opening the save dialog.
    parts().Run(Command::ClearAll);
    bool dialogShown = false;
    WhenShown(*program->OpenSaveGeneralForm, [&] {
        dialogShown = true;
        test::NotebookDialogPage(*program->OpenSaveGeneralForm).bt_CancelOpen()->click();
    });
    parts().Run(Command::CreateExe);
    // The wait lets the event loop run, so a dialog shown asynchronously would still set
    // dialogShown before the check.
    QTest::qWait(50);
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(parts().Held.ExeMode(), 0);
}

}  // namespace
}  // namespace kn::test
