// Opens arbitrary bytes as a notebook file. The first byte chooses what the rest is: the
// notebook file itself (even), or its image pack, wrapped in a well-formed notebook with texts
// (odd), so that the image pack is reached without the fuzzer having to make zlib streams. Each
// staged image is then read as the programs read it: its JPEG layout, frame and metadata checked,
// its decode admitted, and its thumbnail decoded at a reduced scale and fitted into the strip's
// box, here in this process as a decode helper decodes it. (Drawing it and its caption into the
// strip needs Qt's windows, which the fuzz build leaves out.) A refusal is fine; a crash, a file
// left under the cache root or written beside the notebook, or an image that is not a regular
// file of the staging folder is a fault.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "codec/DecodeAdmission.h"
#include "codec/ImageCodec.h"
#include "codec/LocalDecode.h"
#include "codec/WalledDecode.h"
#include "fuzz/support/RunFolder.h"
#include "notebook/FilePack.h"
#include "notebook/NotebookImageFile.h"
#include "notebook/NotebookOpen.h"
#include "platform/base/Error.h"
#include "platform/base/FileTree.h"
#include "platform/base/Paths.h"

namespace {

constexpr int kThumbnailBox = 120;

// A folder of the run's own, which is also the cache home of the opens.
const std::string& Root() {
    static bool made = false;
    const std::string& root = kn::fuzz::RunFolder("kn-fuzz-open");
    if (!made) {
        made = true;
        const std::string cache = kn::JoinPath(root, "cache");
        if (mkdir(cache.c_str(), 0700) != 0 || setenv("XDG_CACHE_HOME", cache.c_str(), 1) != 0)
            std::abort();
        if (mkdir(kn::JoinPath(root, "work").c_str(), 0700) != 0)
            std::abort();
    }
    return root;
}

int CountEntries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        std::abort();
    int count = 0;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            ++count;
    }
    closedir(dir);
    return count;
}

// A notebook whose image pack is the given bytes.
void WrapImagePack(const std::string& work, const uint8_t* data, size_t size,
                   const std::string& notebook) {
    const std::string pack = kn::JoinPath(work, "CompImage.spt");
    kn::fuzz::WriteInputFile(pack, data, size);
    const char* texts[][2] = {
        {"Names.txt", "one\r\ntwo\r\n"}, {"Notes.txt", "a|\r\n"}, {"Annotation.txt", "\r\n"}};
    std::vector<std::string> entries = {pack};
    for (const auto& text : texts) {
        entries.push_back(kn::JoinPath(work, text[0]));
        std::ofstream(entries.back(), std::ios::binary) << text[1];
    }
    kn::PackFiles(entries, notebook);
    for (const std::string& entry : entries)
        std::remove(entry.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string& root = Root();
    const std::string work = kn::JoinPath(root, "work");
    const std::string notebook = kn::JoinPath(work, "book.kvb");
    if (data[0] % 2 == 0)
        kn::fuzz::WriteInputFile(notebook, data + 1, size - 1);
    else
        WrapImagePack(work, data + 1, size - 1, notebook);

    const std::string stagingRoot = kn::JoinPath(root, "cache/kelvonotebook");
    try {
        const kn::NotebookTexts texts = kn::OpenNotebookFile(
            notebook, "book.kvb",
            [&](int, const std::string& image) {
                struct stat st;
                if (image.rfind(stagingRoot + "/", 0) != 0 || lstat(image.c_str(), &st) != 0 ||
                    !S_ISREG(st.st_mode))
                    std::abort();
                const kn::TNotebookJpeg jpeg = kn::ReadNotebookJpeg(image);
                if (jpeg.JpegLength > static_cast<uint64_t>(st.st_size))
                    std::abort();
                kn::TPictureRequest request;
                request.Box = kThumbnailBox;
                request.Upright = true;
                request.Eighths = kn::JpegThumbnailEighths(static_cast<int64_t>(jpeg.Frame.Width),
                                                           static_cast<int64_t>(jpeg.Frame.Height),
                                                           kThumbnailBox);
                const kn::TAdmittedDecode admitted({jpeg.Frame}, jpeg.JpegLength,
                                                   kn::TImageFormat::Jpeg, "image", request);
                const std::vector<uint8_t> bytes = kn::ReadImageFile(image);
                const kn::TLocalPictures thumbnail = kn::DecodeHere(
                    std::span<const uint8_t>(bytes).first(static_cast<size_t>(jpeg.JpegLength)),
                    kn::TImageFormat::Jpeg, "image", request, admitted.Seconds());
                for (const kn::TDecodedImage& picture : thumbnail.Images) {
                    if (picture.Bitmap.Width() > kThumbnailBox ||
                        picture.Bitmap.Height() > kThumbnailBox)
                        std::abort();
                }
            },
            nullptr);
        if (texts.names.size() != texts.notes.size())
            std::abort();
    } catch (const kn::Error&) {
    }

    if (CountEntries(stagingRoot) != 0 || CountEntries(work) != 1)
        std::abort();
    std::remove(notebook.c_str());
    return 0;
}
