#pragma once

namespace kn {

// The names that the editor's executable builder, the stub at the head of a notebook executable
// and the viewer agree on.

// The files joined into a notebook executable, as they lie in the editor's folder and in the
// staging folders.
inline constexpr const char kStubProgramName[] = "Stubrun.exe";
inline constexpr const char kViewerProgramName[] = "Kelvo_Notebook_Viewer.exe";
inline constexpr const char kPackedNotebookName[] = "CompNotebook.kvt";

// Every private folder that the builder and the stub make under the cache root starts with this.
inline constexpr const char kNotebookTempPrefix[] = "KelvoNotebook_Temp";
// The stub's own folder for the viewer program (it also starts with kNotebookTempPrefix).
inline constexpr const char kViewerFolderPrefix[] = "KelvoNotebook_Temp_Viewer";

// Set by the stub for the viewer: the folder that holds the staged packed notebook.
inline constexpr const char kStagingVariable[] = "KELVO_NOTEBOOK_STAGING";

}  // namespace kn
