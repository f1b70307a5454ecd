#pragma once

namespace kn {

// The names that the editor's executable builder, the stub at the head of a notebook executable
// and the viewer agree on.

// The files joined into a notebook executable, as they lie in the editor's folder and in the
// staging folders.
inline constexpr const char kStubProgramName[] = "Stubrun.exe";
inline constexpr const char kViewerProgramName[] = "Kelvo_Notebook_Viewer.exe";
inline constexpr const char kPackedNotebookName[] = "CompNotebook.kvt";
// The viewer's runtime pack, built beside the viewer.
inline constexpr const char kRuntimePackName[] = "Kelvo_Notebook_Runtime.pack";

// Every private folder that the builder and the stub make under the cache root starts with this.
inline constexpr const char kNotebookTempPrefix[] = "KelvoNotebook_Temp";
// The stub's own folder for the viewer program (it also starts with kNotebookTempPrefix).
inline constexpr const char kViewerFolderPrefix[] = "KelvoNotebook_Temp_Viewer";

// Set by the stub for the viewer: the folder that holds the staged packed notebook.
inline constexpr const char kStagingVariable[] = "KELVO_NOTEBOOK_STAGING";

// The shared folder of the viewer's unpacked runtime under the cache root: this prefix and the
// runtime pack's name. It is not a private folder: every executable of one build uses it.
inline constexpr const char kRuntimeFolderPrefix[] = "KelvoNotebook_Runtime_";
// The stub's folder while it unpacks a runtime, renamed to the runtime's folder when whole.
inline constexpr const char kRuntimeUnpackPrefix[] = "KelvoNotebook_Temp_Runtime";

// Set by the stub for the viewer: the number of the file descriptor (the writing end of a pipe)
// on which the viewer writes one byte once its window shows. A viewer that ends before that
// without a word may have met a damaged runtime: the stub checks it then.
inline constexpr const char kShownVariable[] = "KELVO_NOTEBOOK_SHOWN_FD";

// Set by the stub for the viewer: the runtime folder it runs against.
inline constexpr const char kRuntimeVariable[] = "KELVO_NOTEBOOK_RUNTIME";
// The variables the stub points at the runtime for the viewer. The user's own value of each,
// when it had one, goes to the viewer as kUserValuePrefix + the name; the viewer puts them back
// once it has read what it needs, so that programs it starts see the user's environment.
inline constexpr const char* kRuntimeVariables[] = {
    "LD_LIBRARY_PATH", "QT_PLUGIN_PATH",           "QT_QPA_PLATFORM_PLUGIN_PATH",
    "FONTCONFIG_FILE", "MAGICK_CODER_MODULE_PATH", "MAGICK_CONFIGURE_PATH"};
inline constexpr const char kUserValuePrefix[] = "KELVO_NOTEBOOK_USER_";

}  // namespace kn
