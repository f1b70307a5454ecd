#pragma once

// A viewer in this process, as a notebook executable starts it: the packed notebook that the
// editor's Create EXE puts into the executable, in a folder made as the stub makes it, named in
// the stub's variable.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorProgram.h"
#include "notebook/NotebookExeNames.h"
#include "platform/base/ErrorGuard.h"
#include "platform/base/Notifier.h"
#include "platform/base/Paths.h"
#include "tests/mainwindow/EditorFixture.h"
#include "tests/mainwindow/WindowParts.h"
#include "tests/support/ElfStandIn.h"
#include "tests/support/QtImages.h"
#include "tests/support/TempDir.h"
#include "viewer/ViewerProgram.h"

namespace kn::test {

struct ViewerRecorder : IErrorReporter, INotifier {
    std::vector<std::string> errors;
    std::vector<std::string> messages;
    void ReportError(const std::string& message) override { errors.push_back(message); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

class ScopedStagingVariable {
public:
    explicit ScopedStagingVariable(const std::string& value) {
        setenv(kStagingVariable, value.c_str(), 1);
    }
    ~ScopedStagingVariable() { unsetenv(kStagingVariable); }
};

class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override { unsetenv(kStagingVariable); }

    // The packed notebook as Create EXE puts it into a notebook executable: three images, the
    // second with a two-line note, one with a Cyrillic name.
    std::string PackedNotebookFromCreateExe() {
        TEditorProgram editor({});
        TMainForm& form = *editor.MainForm;
        const WindowParts parts(form);
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        const char* names[] = {"Harbour", "Дом у моря", "Night"};
        const char* notes[] = {"", "first line|second line|", "one|"};
        for (int i = 0; i < 3; ++i) {
            TImageParams params;
            params.HasExif = true;
            params.Make = "Camera " + std::to_string(i + 1);
            form.Images->AppendPixels(Filled(160 + 20 * i, 120, colours[i]), params,
                                      QString::fromUtf8(names[i]));
            form.Notebook.SetNote(i, notes[i]);
        }
        parts.Notes.ed_Annotation()->setText(QStringLiteral("Summer 2026"));

        TempDir programs;
        const std::string stub = ElfStandIn(400, 's', "stand-in stub");
        WriteFileBytes(programs.File(kStubProgramName), stub);
        WriteFileBytes(programs.File(kViewerProgramName), ElfStandIn(400, 'v', "stand-in viewer"));
        WriteFileBytes(programs.File(kRuntimePackName), "stand-in runtime");
        const std::string exe = programs.File("Book.exe");
        form.BuildNotebookExe(exe, programs.Path());
        EXPECT_TRUE(recorder.errors.empty());
        const std::string bytes = ReadFileBytes(exe);
        int32_t k = 0;
        std::memcpy(&k, bytes.data() + stub.size(), 4);
        return bytes.substr(stub.size() + 4, static_cast<size_t>(k));
    }

    // A folder as the stub makes it: under the cache root, mode 0700, holding the notebook.
    std::string StubFolderWith(const std::string& kvt) {
        PrivateFolder folder(kNotebookTempPrefix);
        WriteFileBytes(folder.File(kPackedNotebookName), kvt);
        return folder.Release();
    }

    // Starts the viewer and waits until its start timer has fired and the loading is over. Unless
    // `fullDelay`, the start timer fires as soon as the window shows instead of a second later.
    std::unique_ptr<TViewerProgram> StartViewer(const std::function<bool()>& done,
                                                bool fullDelay = true) {
        auto viewer = std::make_unique<TViewerProgram>();
        if (!fullDelay)
            WindowParts(*viewer->MainForm).StartTimer()->setInterval(0);
        viewer->MainForm->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer->MainForm.get()));
        EXPECT_TRUE(QTest::qWaitFor(done, 5000));
        return viewer;
    }

    // A viewer showing the notebook of PackedNotebookFromCreateExe, its last image selected.
    std::unique_ptr<TViewerProgram> StartLoadedViewer() {
        const std::string folder = StubFolderWith(PackedNotebookFromCreateExe());
        ScopedStagingVariable staging(folder);
        auto viewer =
            StartViewer([&] { return !PathExists(folder) || !recorder.errors.empty(); }, false);
        EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front();
        return viewer;
    }

    std::string CacheRootFolder() const { return JoinPath(home.CacheHome(), "kelvonotebook"); }

    ScopedUserHome home;
    ViewerRecorder recorder;
    ScopedErrorReporter errorScope{recorder};
    ScopedNotifier notifierScope{recorder};
};

}  // namespace kn::test
