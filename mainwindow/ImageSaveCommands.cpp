/*
 * Writes every image of a notebook's content into one folder, each file named from the stem of its
 * image's name. SaveAllImagesTo checks that the content is complete, sets up the optional progress
 * window and calls SaveOneImage for each index in order. SaveOneImage derives the stem and picks
 * the first name that no existing entry holds. It writes the image into an atomic sink, then
 * commits it under the first name of the stem's sequence that CommitNew accepts. Errors leave as
 * messages that name the expected file.
 */
#include "mainwindow/ImageSaveCommands.h"

#include <sys/stat.h>

#include <exception>
#include <optional>

#include "codec/ImageFormat.h"
#include "dialogs/InfoForm.h"
#include "mainwindow/ImageStore.h"
#include "mainwindow/NotebookImages.h"
#include "mainwindow/logic/SaveAllNames.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"

namespace kn {
namespace {

// Every extension of the format table: the one a name ends with is not kept in its file's name.
const std::vector<std::string_view>& ImageExtensions() {
    // Built once, on the first call, from the format table; every later call returns the same
    // vector.
    static const std::vector<std::string_view> extensions = [] {
        std::vector<std::string_view> all;
        for (const TImageExtensionRow& row : kImageExtensions)
            all.push_back(row.Extension);
        return all;
    }();
    return extensions;
}

bool NameTaken(const std::string& path) {
    struct stat st;
    // lstat rather than stat, so a name held by a symbolic link counts as taken even when the link
    // points nowhere.
    return lstat(path.c_str(), &st) == 0;
}

// Writes one image into the folder under the first free name of its stem.
std::string SaveOneImage(const NotebookContent& content, int index, const std::string& folder) {
    const std::string stem =
        SaveAllStem(content.names.at(static_cast<size_t>(index)), ImageExtensions());
    // The name the file is expected to get: the one its errors name.
    const std::string expected =
        JoinPath(folder, FirstFreeSaveAllName(stem, [&](const std::string& name) {
                     return NameTaken(JoinPath(folder, name));
                 }));
    try {
        TAtomicFileSink sink(expected);
        content.writeImageInto(index, sink, expected);
        // The expected name may have been taken since it was checked, so the stem's names are
        // tried again from n = 0 until CommitNew succeeds with one.
        for (int n = 0;; ++n) {
            const std::string path = JoinPath(folder, SaveAllFileName(stem, n));
            if (sink.CommitNew(path))
                return path;
        }
    } catch (const std::exception& e) {
        const std::string reason = e.what();
        // A message that already names the expected file passes on unchanged; any other is wrapped
        // with that file's name in front.
        if (reason.find(expected) != std::string::npos)
            throw;
        throw Error("Cannot save \"" + expected + "\": " + reason);
    }
}

}  // namespace

std::vector<std::string> SaveAllImagesTo(const NotebookContent& content, const std::string& folder,
                                         TInfoForm* progress) {
    // Refuses content without a writer, or whose name list is not exactly imageCount long, since
    // SaveOneImage reads names.at(index) for every index.
    if (!content.writeImageInto || content.names.size() != static_cast<size_t>(content.imageCount))
        throw Error("Cannot save the images: their content is incomplete");
    // The scope exists only with a progress window and ends with this function, whether it returns
    // or throws.
    std::optional<TProgressScope> scope;
    if (progress) {
        scope.emplace(*progress);
        progress->SetOperation(QStringLiteral("Save All Images"));
        progress->SetFile(QString());
        // The bar runs from 0 to imageCount - 1, and Step(i) comes before image i is written: with
        // 3 images it shows 0, 1, then 2.
        progress->SetBar(content.imageCount - 1, 0);
        progress->ShowNow();
    }
    std::vector<std::string> written;
    for (int i = 0; i < content.imageCount; ++i) {
        if (progress)
            progress->Step(i);
        written.push_back(SaveOneImage(content, i, folder));
    }
    return written;
}

std::vector<std::string> SaveAllImagesTo(const TImageStore& store, const std::string& folder,
                                         TInfoForm* progress) {
    return SaveAllImagesTo(NotebookContentOf(store), folder, progress);
}

}  // namespace kn
