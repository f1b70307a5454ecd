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

class TImageStore;

// The notes and the annotation: the annotation box above the info panel, which shows the
// notebook's annotation and is where it is typed, and the notes box of the "Add Notes" page
// with its Save Changes and Clear Notes buttons, which write the selected image's note. The notes
// box shows the note of the image the selection last showed, and is empty once the notebook has
// no image left.
class TNotesController : private INotebookObserver, private ISelectionObserver {
public:
    TNotesController(TImageStore& images, TSelection& selection);
    ~TNotesController() override;
    TNotesController(const TNotesController&) = delete;
    TNotesController& operator=(const TNotesController&) = delete;

    // The annotation's row, returned for the info panel to place.
    QWidget* BuildAnnotationBar(QWidget* parent);
    void BuildNotesPage(QWidget* page);
    void Connect();

    void SaveNote();
    void ClearNote();
    void FillMemoFromNote(int index);

    QLabel* AnnotationCaption = nullptr;
    QLineEdit* ed_Annotation = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TSpeedButton *bt_ClearNotes = nullptr, *SpeedButton15 = nullptr;

private:
    // The lines the notes box shows, a wrapped paragraph giving one line per shown line.
    std::vector<std::string> MemoVisualLines() const;
    void AnnotationChanged() override;
    // A notebook left without images shows no note.
    void ImageRemoved(int index, TImageId id) override;
    void ImagesCleared() override;
    void SelectionShown(int index) override;
    void SelectionMoved(int index) override;

    TImageStore& images_;
    TNotebookModel& notebook_;
    TSelection& selection_;
};

}  // namespace kn
