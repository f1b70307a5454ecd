#pragma once

// What the window's commands run on: the controllers whose methods are the commands' work. A row
// of the command table names the method, so a command needs no slot of the window.

namespace kn {

class TExeController;
class TFrameController;
class THelpController;
class TImageListController;
class TImageSavingController;
class TMetadataEditingController;
class TNotebookFilesController;
class TNotesController;
class TPreviewController;
class TPrintingController;

struct TCommandTargets {
    TFrameController& frame;
    TImageListController& imageList;
    TNotebookFilesController& notebookFiles;
    TExeController& exe;
    TPreviewController& preview;
    TNotesController& notes;
    TMetadataEditingController& metadataEditing;
    TImageSavingController& imageSaving;
    TPrintingController& printing;
    THelpController& help;
};

}  // namespace kn
