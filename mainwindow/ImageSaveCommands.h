#pragma once

// The work of Save All Images: every image of the notebook as a JPEG file in one folder.

#include <functional>
#include <string>
#include <vector>

#include "notebook/NotebookContent.h"

namespace kn {

class TImageStore;
class TInfoForm;

// Writes every image of the content, in strip order, through its writeImageInto, as "<name>.jpg"
// into `folder` (the names of SaveAllNames.h), each file from a copy of its image's record: an
// image that came as a JPEG file keeps its compressed data, the others are encoded at their
// record's quality. Each file is written whole under a temporary name and then given the first free
// name: an existing file is never replaced, even one made meanwhile by another program. The
// progress window, when given, shows "Save All Images" with a bar from 0 to the number of images -
// 1, and is hidden however the command ends. The first write that fails ends the command with an
// error that names its file; the files written before it stay. Returns the paths written.
std::vector<std::string> SaveAllImagesTo(const NotebookContent& content, const std::string& folder,
                                         TInfoForm* progress);
// The same with the content of the store's notebook (NotebookContentOf).
std::vector<std::string> SaveAllImagesTo(const TImageStore& store, const std::string& folder,
                                         TInfoForm* progress);

}  // namespace kn
