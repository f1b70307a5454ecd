#pragma once

#include <string>

namespace kn {

class TMainForm;

// Create EXE: publishes the notebook as one executable file, the stub followed by the packed
// notebook and the viewer program.
class TExeController {
public:
    explicit TExeController(TMainForm& form) : form_(form) {}

    void CreateExeClick();
    // Writes the notebook executable `path`: the notebook is packed into "CompNotebook.kvt" in a
    // private staging folder and joined with "Stubrun.exe" and "Kelvo_Notebook_Viewer.exe" of
    // programFolder. A missing piece shows its "Not find ..." message and writes nothing. ExeMode
    // is 0 and the progress window hidden however it ends.
    void BuildNotebookExe(const std::string& path, const std::string& programFolder);

    // 1 while Create EXE's dialog asks for the executable's name, which the dialog reads.
    int ExeMode = 0;

private:
    TMainForm& form_;
};

}  // namespace kn
