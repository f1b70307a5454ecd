#pragma once

#include <QImage>
#include <string>

namespace kn {

class TAboutBox;

// The help document, looked for in the program's folder.
inline constexpr char kHelpDocumentName[] = "kelvo_notebook_help.pdf";
inline constexpr char kNoHelpProgramCaption[] = "Warning";
// %1: the help document's path.
inline constexpr char kNoHelpProgramText[] =
    "No program on this system opens PDF files, and no web browser could be started to show "
    "the help.\n\nThe help is the file \"%1\". Show its folder?";

// The sizes at which Associate gives the desktop the program's icon.
inline constexpr int kProgramIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The program's icon (also the notebook files' icon), drawn at `size` x `size` pixels.
QImage ProgramIcon(int size);

// Associate: notebook files (".kvb") are shown with the program's icon and opened by the
// program at programPath, for this user (AssociateExtension).
void AssociateNotebookFiles(const std::string& programPath);

// Help: the help document of programFolder opens in the desktop's PDF program; when the desktop
// has none, or it cannot be started, in its web browser. When that fails too, a warning box says
// where the document is and offers to show its folder. A missing document shows nothing.
void OpenHelpDocument(const std::string& programFolder);

// About: the program's About box is shown modally; its result does not matter. Nothing happens
// when the program has none.
void ShowAboutBox(TAboutBox* box);

}  // namespace kn
