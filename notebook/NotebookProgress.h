#pragma once

#include <string>

namespace kn {

// The progress window as the notebook commands drive it: two lines of text over a bar. The GUI
// implements it; the commands only fill it, step it and close it.
class NotebookProgress {
public:
    virtual ~NotebookProgress() = default;
    // Sets the operation and file lines, shows the window and repaints it at once. The bar
    // keeps its state.
    virtual void Show(const std::string& operation, const std::string& file) = 0;
    // Sets the bar's maximum and position.
    virtual void SetRange(int max, int position) = 0;
    // Moves the bar and repaints it at once.
    virtual void SetPosition(int position) = 0;
    // Hides the window.
    virtual void Close() = 0;
    // Called now and then while the command waits for work on other threads (a picture being
    // decoded): the GUI keeps its windows drawn.
    virtual void Waiting() {}
};

// Closes a progress window (when there is one) on every way out of a command.
class ProgressCloser {
public:
    explicit ProgressCloser(NotebookProgress* progress) : progress_(progress) {}
    ~ProgressCloser() {
        if (progress_) {
            progress_->Close();
        }
    }
    ProgressCloser(const ProgressCloser&) = delete;
    ProgressCloser& operator=(const ProgressCloser&) = delete;

private:
    NotebookProgress* progress_;
};

}  // namespace kn
