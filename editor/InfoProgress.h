#pragma once

#include "dialogs/InfoForm.h"
#include "notebook/NotebookProgress.h"

namespace kn {

// The progress window as the notebook commands drive it.
class TInfoProgress : public NotebookProgress {
public:
    explicit TInfoProgress(TInfoForm& form) : form_(form) {}

    void Show(const std::string& operation, const std::string& file) override;
    void SetRange(int max, int position) override;
    void SetPosition(int position) override;
    void Close() override;

private:
    TInfoForm& form_;
};

}  // namespace kn
