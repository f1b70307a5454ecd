#pragma once

// An editor whose images the tests send through every command that writes them out as JPEG
// files: Save Notebook, Create EXE (with stand-in programs) and Save All Images. Each gives back
// the image files it wrote, in image order.
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/ImageSaveCommands.h"
#include "notebook/NotebookExeNames.h"
#include "tests/mainwindow/StoreFixture.h"
#include "tests/notebook/PackBytes.h"
#include "tests/support/ElfStandIn.h"
#include "tests/support/TempDir.h"

namespace kn::test {

inline std::map<std::string, std::string> EntriesOf(const std::string& packBytes) {
    std::map<std::string, std::string> entries;
    for (auto& [name, contents] : PackEntries(packBytes))
        entries[name] = contents;
    return entries;
}

// The image files of a packed notebook, in image order.
inline std::vector<std::string> ImagesOfPackedNotebook(const std::string& notebookBytes) {
    const std::map<std::string, std::string> images =
        EntriesOf(EntriesOf(notebookBytes).at("CompImage.spt"));
    std::vector<std::string> out;
    for (size_t i = 1; images.count(std::to_string(i) + "_Image.jpg"); ++i)
        out.push_back(images.at(std::to_string(i) + "_Image.jpg"));
    EXPECT_EQ(out.size(), images.size());
    return out;
}

class EveryWriterFixture : public StoreFixture {
protected:
    void SetUp() override { Start(); }

    void Add(const std::vector<std::string>& paths) {
        RunGuarded([&] { form().AddImageFiles(paths); });
        ASSERT_TRUE(errors.errors.empty()) << errors.errors.front();
        ASSERT_EQ(store().Count(), static_cast<int>(paths.size()));
    }

    std::vector<std::string> SaveNotebook(const std::string& name) {
        const std::string notebook = dir.File(name);
        RunGuarded([&] { form().SaveNotebookTo(notebook); });
        EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
        return ImagesOfPackedNotebook(ReadFileBytes(notebook));
    }

    // Create EXE with stand-in programs; the images of the notebook packed into it.
    std::vector<std::string> CreateExe(const std::string& name) {
        WriteFileBytes(programs.File(kStubProgramName), stubBytes);
        WriteFileBytes(programs.File(kViewerProgramName), ElfStandIn(2000, 'v', "VIEWER-END"));
        WriteFileBytes(programs.File(kRuntimePackName), "stand-in runtime");
        const std::string exe = dir.File(name);
        form().BuildNotebookExe(exe, programs.Path());
        EXPECT_TRUE(errors.errors.empty()) << errors.errors.front();
        const std::string bytes = ReadFileBytes(exe);
        const size_t s = stubBytes.size();
        int32_t k = 0;
        if (bytes.size() >= s + 4)
            std::memcpy(&k, bytes.data() + s, 4);
        EXPECT_GT(k, 0);
        return ImagesOfPackedNotebook(bytes.substr(s + 4, static_cast<size_t>(k)));
    }

    std::vector<std::string> SaveAll(const std::string& folderName) {
        const std::string folder = dir.File(folderName);
        mkdir(folder.c_str(), 0700);
        std::vector<std::string> images;
        for (const std::string& path : SaveAllImagesTo(store(), folder, nullptr))
            images.push_back(ReadFileBytes(path));
        return images;
    }

    // What each writer wrote of the notebook's images, the files named after `tag`.
    std::vector<std::pair<std::string, std::vector<std::string>>> EveryWriter(
        const std::string& tag) {
        return {
            {"Save Notebook", SaveNotebook(tag + ".kvb")},
            {"Create EXE", CreateExe(tag + ".exe")},
            {"Save All Images", SaveAll(tag + "-all")},
        };
    }

    ScopedUserHome home;
    TempDir dir;
    TempDir programs;
    const std::string stubBytes = ElfStandIn(1033, 's', "STUB-END");
};

}  // namespace kn::test
