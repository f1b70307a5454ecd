#pragma once

// Notebook files built entry by entry, hostile ones included, for the tests of opening them.

#include <string>
#include <vector>

#include "tests/notebook/PackBytes.h"

namespace kn::test {

// An image pack of the given "<n>_Image.jpg" entries, and other entries after them.
inline std::string ImagePack(const std::vector<std::string>& images, const PackBytes& extra = {},
                             int extraCount = 0) {
    PackBytes pack;
    pack.Int32(static_cast<int32_t>(images.size()) + extraCount);
    for (const std::string& image : images) {
        pack.Raw(image);
    }
    return pack.Raw(extra.Bytes()).Bytes();
}

inline std::string ImageEntry(int n, const std::string& contents) {
    return PackBytes().Entry(std::to_string(n) + "_Image.jpg", contents).Bytes();
}

// The four entries, each given as whole entry bytes, then the extra entries.
inline std::string Notebook(const std::string& imagePack, const std::string& names,
                            const std::string& notes, const std::string& annotation,
                            const PackBytes& extra = {}, int extraCount = 0) {
    return PackBytes()
        .Int32(4 + extraCount)
        .Entry("CompImage.spt", imagePack)
        .Raw(names)
        .Raw(notes)
        .Raw(annotation)
        .Raw(extra.Bytes())
        .Bytes();
}

inline std::string TextEntry(const char* name, const std::string& contents) {
    return PackBytes().Entry(name, contents).Bytes();
}

// A notebook of these images, one name each, empty notes and annotation.
inline std::string NotebookOf(const std::vector<std::string>& images) {
    std::vector<std::string> entries;
    std::string names;
    for (size_t i = 0; i < images.size(); ++i) {
        entries.push_back(ImageEntry(static_cast<int>(i) + 1, images[i]));
        names += "image\r\n";
    }
    return Notebook(ImagePack(entries), TextEntry("Names.txt", names),
                    TextEntry("Notes.txt", "\r\n"), TextEntry("Annotation.txt", "\r\n"));
}

}  // namespace kn::test
