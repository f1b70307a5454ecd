#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <string>
#include <vector>

#include "mainwindow/Selection.h"
#include "notebook/NotebookModel.h"
#include "widgets/SpeedButton.h"

namespace kn {

class TCommands;
class TImageStore;

// The notes and the annotation: the annotation box above the info panel, which shows the
// notebook's annotation and is where it is typed, and the notes box of the "Add Notes" page
// with its Save Changes and Clear Notes buttons, which write the selected image's note. The notes
// box shows the note of the image the selection last showed, and is empty once the notebook has
// no image left.
class TNotesController : private INotebookObserver, private ISelectionObserver {
public:
    // The notes are edited only in a program that offers Save Changes of the notes in `commands`,
    // whose buttons the notes page is given.
    TNotesController(TImageStore& images, TSelection& selection, TCommands& commands);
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
    void SelectionMoved(int index) override;
    // Shows the note of image `index`, or nothing for an index out of the notebook.
    void FillMemoFromNote(int index);

    TImageStore& images_;
    TNotebookModel& notebook_;
    TSelection& selection_;
    TCommands& commands_;

    QLabel* AnnotationCaption = nullptr;
    QLineEdit* ed_Annotation = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TSpeedButton *bt_ClearNotes = nullptr, *SpeedButton15 = nullptr;
};

}  // namespace kn
