#pragma once

#include <optional>
#include <string>

#include "dialogs/InfoForm.h"
#include "notebook/NotebookProgress.h"

namespace kn {

// The progress window as the Qt-free notebook routines drive it. A command that runs such a
// routine as one of its steps can give the window its own operation text and keep the window
// up when the routine ends; the command's TProgressScope hides it then.
class TInfoProgress : public NotebookProgress {
public:
    explicit TInfoProgress(TInfoForm& form) : form_(form) {}

    // The operation and file lines shown instead of the routine's own.
    void ShowInstead(std::string operation, std::string file) {
        operation_ = std::move(operation);
        file_ = std::move(file);
    }
    // The routine's end leaves the window shown.
    void KeepOpen() { keepOpen_ = true; }

    void Show(const std::string& operation, const std::string& file) override;
    void SetRange(int max, int position) override;
    void SetPosition(int position) override;
    void Close() override;
    void Waiting() override;

private:
    TInfoForm& form_;
    std::optional<std::string> operation_;
    std::optional<std::string> file_;
    bool keepOpen_ = false;
};

}  // namespace kn
