// A headless editor that adds the files, or opens the notebook, named on its command line and
// says what came of it: the hostile files' test runs it as a child process of its own, so that
// its peak memory is the editor's alone.
//
//   kn_hostile_driver add FILE...
//   kn_hostile_driver open NOTEBOOK
//
// It writes one line per message or error ("message: <text>", line breaks as " | "), then
// "images: <count>", "peak-kb: <the process's peak resident memory>" and "helpers-ended: <the
// decode helpers that ended before they answered>".
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "codec/DecodeHelpers.h"
#include "editor/EditorProgram.h"
#include "mainwindow/ImageStore.h"
#include "platform/base/ErrorGuard.h"
#include "tests/support/Recorders.h"

namespace {

long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

void Say(const std::string& text) {
    std::string line = text;
    for (size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at))
        line.replace(at, 1, " | ");
    std::printf("message: %s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    kn::test::ErrorRecorder errors;
    kn::ScopedErrorReporter errorScope(errors);
    kn::test::MessageRecorder messages;
    kn::ScopedNotifier messageScope(messages);
    const std::string command = argv[1];
    const std::vector<std::string> files(argv + 2, argv + argc);
    int images = 0;
    {
        kn::TEditorProgram program({});
        kn::TMainForm& form = *program.MainForm;
        kn::RunGuarded([&] {
            if (command == "add")
                form.AddImageFiles(files);
            else
                form.OpenNotebook(files.front());
        });
        images = form.Images->Count();
    }
    for (const std::string& text : messages.messages)
        Say(text);
    for (const std::string& text : errors.errors)
        Say(text);
    std::printf("images: %d\npeak-kb: %ld\nhelpers-ended: %d\n", images, PeakKilobytes(),
                kn::DecodeHelpersEnded());
    return 0;
}
