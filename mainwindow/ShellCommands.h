#pragma once

#include <QImage>
#include <string>

namespace kn {

class TAboutBox;

// The help document, looked for in the program's folder.
inline constexpr char kHelpDocumentName[] = "kelvo_notebook_help.pdf";
inline constexpr char kNoPdfViewerCaption[] = "Warning";
inline constexpr char kNoPdfViewerText[] = "Sorry, but no PDF viewer is installed on your system.";

// The sizes at which Associate gives the desktop the program's icon.
inline constexpr int kProgramIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The program's icon (also the notebook files' icon), drawn at `size` x `size` pixels.
QImage ProgramIcon(int size);

// Associate: notebook files (".kvb") are shown with the program's icon and opened by the
// program at programPath, for this user (AssociateExtension).
void AssociateNotebookFiles(const std::string& programPath);

// Help: the help document of programFolder opens in the desktop's PDF program. When the desktop
// has no program for PDF files, a warning box says so; a missing document shows nothing.
void OpenHelpDocument(const std::string& programFolder);

// About: the program's About box is shown modally; its result does not matter. Nothing happens
// when the program has none.
void ShowAboutBox(TAboutBox* box);

}  // namespace kn
