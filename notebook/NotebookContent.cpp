/*
 * Turns the notebook model into what a save writes. For each image it uses one of three ways: the
 * notebook file it is kept in, its stored bytes when they are JPEG data, or the pixel encoder.
 * These writers are wrapped in closures inside NotebookContent, next to copies of the names, notes
 * and annotation.
 */
#include "notebook/NotebookContent.h"

#include <memory>

#include "metadata/ExifBlock.h"
#include "notebook/NotebookImageFile.h"
#include "notebook/NotebookModel.h"
#include "platform/base/Error.h"

namespace kn {

// FF D8 is the JPEG start-of-image marker, and the FF after it begins the next marker.
bool IsJpegData(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

void WriteNotebookImageInto(const TNotebookModel& notebook, int index, TByteSink& sink,
                            const std::string& name, const TPixelEncoder& encodePixels) {
    TImageParams params;
    params.CopyAllFrom(notebook.Params(index));
    const TEncodedSource& source = notebook.Source(index);
    // A notebook file is copied from its path, so its bytes are never read whole here.
    if (const auto file = source.NotebookFile()) {
        WriteJpegFileInto(file->Path(), sink, name, params);
        return;
    }
    // The encoded source is read whole into memory, so it can be tested and written.
    const std::vector<uint8_t> encoded = source.Read();
    if (IsJpegData(encoded)) {
        WriteJpegBytesInto(encoded, sink, name, params);
        return;
    }
    // Only errors of the pixel path get the "Cannot save" wording; the JPEG writers above raise
    // theirs unchanged.
    try {
        if (!encodePixels)
            throw Error("no encoder for its pixels");
        // The pixels are upright already: a tag saying otherwise would turn them again, and
        // the EXIF thumbnail is turned with them.
        DescribeTurnedUpright(params);
        encodePixels(index, sink, params);
    } catch (const Error& e) {
        throw Error("Cannot save \"" + name + "\": " + e.what());
    }
}

void WriteNotebookImage(const TNotebookModel& notebook, int index, const std::string& path,
                        const std::string& name, const TPixelEncoder& encodePixels) {
    TAtomicFileSink sink(path);
    WriteNotebookImageInto(notebook, index, sink, name, encodePixels);
    // Staged for the save, which reads it and deletes it at once.
    sink.CommitStaged();
}

NotebookContent NotebookContentOf(const TNotebookModel& notebook, TPixelEncoder encodePixels,
                                  std::function<std::string(int index)> shownName) {
    NotebookContent content;
    content.imageCount = notebook.Count();
    // One shared encoder serves both closures, so the function is not copied twice.
    const auto encode = std::make_shared<const TPixelEncoder>(std::move(encodePixels));
    content.writeImageInto = [&notebook, encode](int index, TByteSink& sink,
                                                 const std::string& name) {
        WriteNotebookImageInto(notebook, index, sink, name, *encode);
    };
    // shownName is captured by copy here, before it is moved into imageName below; the other order
    // would leave this copy empty.
    content.writeImage = [&notebook, encode, shownName](int index, const std::string& path) {
        // Without shownName, errors name the image by its staged path.
        WriteNotebookImage(notebook, index, path, shownName ? shownName(index) : path, *encode);
    };
    content.imageName = std::move(shownName);
    // names and notes hold one item per image, by index in strip order.
    for (int i = 0; i < content.imageCount; ++i) {
        content.names.push_back(notebook.Name(i));
        content.notes.push_back(notebook.Note(i));
    }
    content.annotation = notebook.Annotation();
    return content;
}

}  // namespace kn
