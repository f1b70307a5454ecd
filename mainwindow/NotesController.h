#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <string>
#include <vector>

#include "mainwindow/Selection.h"
#include "notebook/NotebookModel.h"
#include "widgets/FilteredTextEdit.h"
#include "widgets/SpeedButton.h"

namespace kn {

class TCommands;
class TImageStore;
class TStatusBar;

// The notes and the annotation: the annotation box above the info panel, which shows the
// notebook's annotation and is where it is typed, and the notes box of the "Add Notes" page
// with its Save Changes and Clear Notes buttons, which write the selected image's note. The notes
// box shows the note of the image the selection last showed, and is empty once the notebook has
// no image left. What is typed there is the user's work: it stays in the box while that image is
// shown (also when a drag moves it), and StoreTypedNote stores it before anything else takes the
// box's place.
class TNotesController : private INotebookObserver, private ISelectionObserver {
public:
    // The notes are edited only in a program that offers Save Changes of the notes in `commands`,
    // whose buttons the notes page is given. `status` says why a paste lost its "|".
    TNotesController(TImageStore& images, TSelection& selection, TCommands& commands,
                     TStatusBar& status);
    ~TNotesController() override;
    TNotesController(const TNotesController&) = delete;
    TNotesController& operator=(const TNotesController&) = delete;

    // The annotation's row, returned for the info panel to place.
    QWidget* BuildAnnotationBar(QWidget* parent);
    void BuildNotesPage(QWidget* page);
    // The notes page's tab caption.
    QString PageCaption() const;
    void Connect();

    void SaveNote();
    void ClearNote();

    // The image whose note the box shows when it holds text typed since it showed that note, or
    // since the text was saved; else -1.
    int TypedImage() const;
    // Stores such text as Save Changes does, when the image it is typed for is the selected one.
    void StoreTypedNote();

private:
    // Whether the notes and the annotation are edited here: a program without Save Changes of
    // the notes shows them only.
    bool NotesEdited() const;
    // The lines the notes box shows, a wrapped paragraph giving one line per shown line.
    std::vector<std::string> MemoVisualLines() const;
    void AnnotationChanged() override;
    // The notes box shows the selected image's note: it is emptied when no image is left.
    void ImageRemoved(int index, TImageId id) override;
    void ImagesCleared() override;
    void SelectionShown(int index) override;
    // Shows the note of image `index`, or nothing for an index out of the notebook.
    void FillMemoFromNote(int index);
    // What the box holds now is what the notebook holds for the shown image.
    void MarkStored();

    TImageStore& images_;
    TNotebookModel& notebook_;
    TSelection& selection_;
    TCommands& commands_;
    TStatusBar& status_;
    // The image whose note the box shows, and the box's text as last shown or stored.
    TImageId shownId_ = 0;
    QString storedText_;

    QLabel* AnnotationCaption = nullptr;
    QLineEdit* ed_Annotation = nullptr;
    TFilteredTextEdit* Memo1 = nullptr;
    TSpeedButton *bt_ClearNotes = nullptr, *SpeedButton15 = nullptr;
};

}  // namespace kn
