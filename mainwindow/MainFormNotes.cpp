// The notes box of the "Add Notes" tab: saving and clearing the selected image's note.
#include <QAbstractTextDocumentLayout>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include "mainwindow/MainForm.h"
#include "mainwindow/logic/NotesText.h"

namespace kn {

// Builds the notes box's text as the lines it shows on screen, so a wrapped paragraph gives one
// entry per wrapped line. A paragraph with no layout, or no lines yet, gives its whole text as one
// entry, so an empty paragraph still yields an empty string.
std::vector<std::string> TMainForm::MemoVisualLines() const {
    std::vector<std::string> lines;
    QTextDocument* document = Memo1->document();
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Lays out the block at the box's current width first. Without this, a block not yet laid
        // out would report no lines and its wrapping would be lost.
        if (layout)
            layout->ensureBlockLayout(block);
        const QString text = block.text();
        const QTextLayout* lineLayout = block.layout();
        if (!lineLayout || lineLayout->lineCount() == 0) {
            lines.push_back(text.toStdString());
            continue;
        }
        for (int i = 0; i < lineLayout->lineCount(); ++i) {
            const QTextLine line = lineLayout->lineAt(i);
            lines.push_back(text.mid(line.textStart(), line.textLength()).toStdString());
        }
    }
    return lines;
}

void TMainForm::SpeedButton15Click() {
    const int selected = ThumbView1->SelectedImage();
    // The strip's selection must index both the image store and the notebook's notes before a note
    // is written.
    if (Images->Count() == 0 || selected < 0 || selected >= Notebook.Count())
        return;
    Notebook.SetNote(selected, NoteFromMemoLines(MemoVisualLines()));
}

void TMainForm::bt_ClearNotesClick() {
    if (Images->Count() == 0)
        return;
    const int selected = ThumbView1->SelectedImage();
    // The box is emptied even when the selection has no note to clear.
    Memo1->clear();
    if (selected >= 0 && selected < Notebook.Count())
        Notebook.SetNote(selected, std::string());
}

}  // namespace kn
