#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kn {

// The files through which a notebook is saved and opened. A notebook file is a pack of exactly
// the four entries below, in this order; the image pack holds the images as "<n>_Image.jpg",
// n = 1, 2, ... their places in the strip.
inline constexpr std::string_view kImagePackName = "CompImage.spt";
inline constexpr std::string_view kNamesName = "Names.txt";
inline constexpr std::string_view kNotesName = "Notes.txt";
inline constexpr std::string_view kAnnotationName = "Annotation.txt";

// Extension of notebook files, and the name that the viewer's staged notebook has.
inline constexpr std::string_view kNotebookExtension = ".kvb";
inline constexpr std::string_view kStagedNotebookName = "CompNotebook.kvt";

// Name prefix of the editor's private staging folders.
inline constexpr std::string_view kEditorStagingPrefix = "Temp_Kelvo_Notebook";

// "<n>_Image.jpg" for n >= 1.
std::string ImageEntryName(int n);

// n of a name spelled exactly as ImageEntryName(n) spells it (no sign, no leading zero); nullopt
// for any other name.
std::optional<int> ImageEntryNumber(std::string_view name);

}  // namespace kn
