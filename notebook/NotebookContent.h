#pragma once

// What a save writes of a notebook (a notebook file, a notebook executable, Save All Images): the
// images as JPEG files with their metadata, their names and notes, and the annotation, taken
// from the notebook model.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "metadata/ByteSink.h"
#include "metadata/ImageParams.h"

namespace kn {

class TNotebookModel;

// What a notebook file holds, as the save takes it from the editor.
struct NotebookContent {
    int imageCount = 0;
    // Writes image `index` (from 0, in strip order) as a JPEG file with its metadata at `path`.
    std::function<void(int index, const std::string& path)> writeImage;
    // The same into a sink; `name` names the file being written in errors.
    std::function<void(int index, TByteSink& sink, const std::string& name)> writeImageInto;
    // The name errors give image `index` by (as the strip shows it) when it is written into a
    // sink; its entry's name when unset.
    std::function<std::string(int index)> imageName;
    std::vector<std::string> names;  // one per image, UTF-8
    std::vector<std::string> notes;  // one per image: each line of the note followed by "|"
    std::string annotation;
};

// Encodes the pixels of image `index`, as the windows show them (upright), as JPEG with
// `params` into `sink`. The model keeps no pixels: the windows supply this for the images that
// have no JPEG data of their own. Raises kn::Error.
using TPixelEncoder = std::function<void(int index, TByteSink& sink, TImageParams& params)>;

// Whether the bytes are a JPEG file (they start with a start-of-image marker and another marker).
bool IsJpegData(std::span<const uint8_t> bytes);

// Writes image `index` of the notebook as a JPEG file with its metadata into `sink`, from a copy
// of its record (the notebook's records stay as they are). An image that came as a JPEG file,
// whose pixels are therefore those of its bytes, keeps its compressed data as it is: the file's
// very bytes while its metadata is unchanged since it was added or opened, else with only the
// metadata segments written anew (WriteJpegFileInto); one kept in the image cache as a
// notebook's file is copied from it in pieces, bytes behind its JPEG data included. The other
// images are encoded from their pixels by `encodePixels`, with an Orientation of 1: the pixels
// are upright already. `name` names the file in errors. Raises kn::Error.
void WriteNotebookImageInto(const TNotebookModel& notebook, int index, TByteSink& sink,
                            const std::string& name, const TPixelEncoder& encodePixels);

// The same at `path`, through a temporary file beside it, not flushed to the disk: it is staged
// in a private folder for a save that deletes it moments later.
void WriteNotebookImage(const TNotebookModel& notebook, int index, const std::string& path,
                        const std::string& name, const TPixelEncoder& encodePixels);

// The content of a save of the notebook: its images written as WriteNotebookImage does, named in
// errors by `shownName` (the name the user knows the image by, not the staged file), their names
// and notes, and the annotation. The writers refer to the notebook, which must outlive them.
NotebookContent NotebookContentOf(const TNotebookModel& notebook, TPixelEncoder encodePixels,
                                  std::function<std::string(int index)> shownName);

}  // namespace kn
