#pragma once

#include <string>
#include <vector>

#include "notebook/NotebookProgress.h"
#include "notebook/NotebookSave.h"
#include "tests/support/TempDir.h"

namespace kn::test {

// Records what a command does with its progress window, one line per call.
class ProgressRecorder : public NotebookProgress {
public:
    void Show(const std::string& operation, const std::string& file) override {
        events.push_back("show " + operation + " / " + file);
    }
    void SetRange(int max, int position) override {
        events.push_back("range " + std::to_string(max) + " " + std::to_string(position));
    }
    void SetPosition(int position) override { events.push_back("at " + std::to_string(position)); }
    void Close() override { events.push_back("close"); }

    std::vector<std::string> events;
};

// Stand-in for the JPEG writer: image i is a few bytes of its own, starting like a JPEG file.
inline std::string StandInImage(int index) {
    std::string bytes = "\xFF\xD8\xFF\xE0 image " + std::to_string(index) + " ";
    for (int i = 0; i < 300; ++i) {
        bytes += static_cast<char>((i * 37 + index * 11) & 0xFF);
    }
    return bytes;
}

inline NotebookContent StandInContent(std::vector<std::string> names,
                                      std::vector<std::string> notes, std::string annotation) {
    NotebookContent content;
    content.imageCount = static_cast<int>(names.size());
    content.writeImage = [](int index, const std::string& path) {
        WriteFileBytes(path, StandInImage(index));
    };
    content.names = std::move(names);
    content.notes = std::move(notes);
    content.annotation = std::move(annotation);
    return content;
}

}  // namespace kn::test
