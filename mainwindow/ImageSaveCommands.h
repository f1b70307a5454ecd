#pragma once

// Saving the notebook's images as image files: Save Image As writes the selected image through
// the image file dialog, Save All Images every image as a JPEG file into a chosen folder.

#include <functional>
#include <string>
#include <vector>

#include "metadata/ByteSink.h"

namespace kn {

class TImageStore;
class TInfoForm;
class TMainForm;

// Save Image As: the selected image, without alpha channel, goes into the image file dialog in
// save mode with the preview's record; the dialog writes the file as it closes with Save.
// Nothing happens while the preview is empty.
void SaveImageAs(TMainForm& form);

// Save All Images: the folder picker opens at SaveAllImagesFolder; once the user has confirmed a
// folder, which SaveAllImagesFolder then keeps, SaveAllImagesTo writes every image there. Nothing
// happens for an empty notebook or a cancelled picker.
void SaveAllImages(TMainForm& form);

// Writes image `index` of the store as a JPEG file into `sink`; `name` names the file in errors.
using TSaveAllWriter = std::function<void(const TImageStore& store, int index, TByteSink& sink,
                                          const std::string& name)>;

// Writes every image of the store, in strip order, as "<name>.jpg" into `folder` (the names of
// SaveAllNames.h), each file from a copy of its image's record: an image that came as a JPEG
// file keeps its compressed data, the others are encoded at their record's quality. Each file is
// written whole under a temporary name and then given the first free name: an existing file is
// never replaced, even one made meanwhile by another program. The progress window, when given,
// shows "Save All Images" with a bar from 0 to the number of images - 1, and is hidden however
// the command ends. The first write that fails ends the command with an error that names its
// file; the files written before it stay. Returns the paths written.
std::vector<std::string> SaveAllImagesTo(const TImageStore& store, const std::string& folder,
                                         TInfoForm* progress, const TSaveAllWriter& write);
std::vector<std::string> SaveAllImagesTo(const TImageStore& store, const std::string& folder,
                                         TInfoForm* progress);

}  // namespace kn
