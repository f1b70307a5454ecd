// The notes box of the "Add Notes" tab: saving and clearing the selected image's note; and the
// annotation box.
#include "mainwindow/NotesController.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include "mainwindow/Commands.h"
#include "mainwindow/FormParts.h"
#include "mainwindow/ImageStore.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/logic/NotesText.h"
#include "platform/base/KeySets.h"
#include "widgets/Colors.h"
#include "widgets/SingleLineFilter.h"

namespace kn {

TNotesController::TNotesController(TImageStore& images, TSelection& selection, TCommands& commands,
                                   TStatusBar& status)
    : images_(images),
      notebook_(images.Notebook()),
      selection_(selection),
      commands_(commands),
      status_(status) {
    // Both registrations are undone in the destructor in reverse order; the notebook and the
    // selection are held by reference, so they must outlive this controller.
    notebook_.AddObserver(this);
    selection_.AddObserver(this);
}

TNotesController::~TNotesController() {
    selection_.RemoveObserver(this);
    notebook_.RemoveObserver(this);
}

QWidget* TNotesController::BuildAnnotationBar(QWidget* parent) {
    auto* annotationBar = new QWidget(parent);
    annotationBar->setFixedHeight(24);
    auto* annotation = Row(annotationBar, 2);
    AnnotationCaption = new QLabel(QStringLiteral(" Annotation (50 chars):"), annotationBar);
    AnnotationCaption->setObjectName(QStringLiteral("AnnotationCaption"));
    AnnotationCaption->setFont(CaptionFont(13, true));
    QPalette grey = AnnotationCaption->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    AnnotationCaption->setPalette(grey);
    ed_Annotation = new QLineEdit(annotationBar);
    ed_Annotation->setObjectName(QStringLiteral("ed_Annotation"));
    // The limit matches the caption's "50 chars"; QLineEdit also cuts text given by setText to
    // this length.
    ed_Annotation->setMaxLength(50);
    // "Annotation.txt" holds one line.
    new TSingleLineFilter(ed_Annotation);
    ed_Annotation->setFrame(false);
    ed_Annotation->setFont(CaptionFont(12));
    // NotesEdited asks the commands whether Save Changes of the notes is offered, so the commands
    // must be set up before this bar is built.
    if (NotesEdited()) {
        // The fixed width leaves room for the caption on the left, and the stretch pushes the box
        // to the row's right end.
        ed_Annotation->setFixedWidth(319);
        annotation->addWidget(AnnotationCaption);
        annotation->addStretch();
    } else {
        // Shown only: no label, the annotation across the whole row.
        AnnotationCaption->hide();
        ed_Annotation->setReadOnly(true);
        ed_Annotation->setAlignment(Qt::AlignCenter);
    }
    annotation->addWidget(ed_Annotation);
    return annotationBar;
}

void TNotesController::BuildNotesPage(QWidget* page) {
    auto* notes = Column(page);
    // Typed, pasted and dropped text loses the "|" that ends a note's lines in the notes file.
    Memo1 = new TFilteredTextEdit(page, NotesKeyAccepted);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(CaptionFont(15));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without Save Changes of the notes the box only shows the note.
    Memo1->setReadOnly(!NotesEdited());
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Base, QColor(248, 245, 233));
    memo.setColor(QPalette::Text, QColor(0, 64, 128));
    Memo1->setPalette(memo);
    auto* notesBottom = new TPanel(page);
    notesBottom->setFixedHeight(44);
    notesBottom->SetColor(kPanelFill);
    // Both buttons come from the commands and are placed at fixed positions inside the
    // 44-pixel-high panel.
    bt_ClearNotes = commands_.MakeButton(Command::ClearNotes, notesBottom);
    bt_ClearNotes->move(8, 9);
    SpeedButton15 = commands_.MakeButton(Command::SaveNotes, notesBottom);
    SpeedButton15->move(112, 9);
    notes->addWidget(Memo1, 1);
    notes->addWidget(notesBottom);
}

bool TNotesController::NotesEdited() const {
    return commands_.Offered(Command::SaveNotes);
}

QString TNotesController::PageCaption() const {
    return NotesEdited() ? QStringLiteral("Add Notes") : QStringLiteral("Notes");
}

void TNotesController::Connect() {
    // The box shows the annotation and is where it is typed; the notebook keeps what it holds.
    TNotebookModel* notebook = &notebook_;
    // Every change of the box's text, including one made by setText in AnnotationChanged, is
    // written to the notebook.
    QObject::connect(
        ed_Annotation, &QLineEdit::textChanged, ed_Annotation,
        [notebook](const QString& text) { notebook->SetAnnotation(text.toStdString()); });
    TStatusBar* status = &status_;
    // The filter passes on what it held back; the hint is shown only when that text held the note
    // line end, and any other refusal passes silently.
    Memo1->refused = [status](const QString& left) {
        if (left.contains(QChar(kNoteLineEnd)))
            status->ShowHint(QStringLiteral("\"|\" cannot be part of a note."));
    };
}

// An annotation given to the notebook (an opened notebook's) shows in the box, cut to what the
// box takes; the box then gives the notebook what it shows.
void TNotesController::AnnotationChanged() {
    // The notebook can report a change before BuildAnnotationBar has made the box.
    if (!ed_Annotation)
        return;
    const QString annotation = QString::fromStdString(notebook_.Annotation());
    // Comparing first keeps setText, and so the textChanged write-back set up in Connect, from
    // running when the box already shows the notebook's annotation.
    if (ed_Annotation->text() != annotation)
        ed_Annotation->setText(annotation);
}

void TNotesController::ImageRemoved(int, TImageId) {
    // Only the removal of the last image empties the box; otherwise it keeps its text until
    // SelectionShown fills it again.
    if (notebook_.Count() == 0)
        ImagesCleared();
}

void TNotesController::ImagesCleared() {
    if (Memo1)
        Memo1->clear();
    // With shownId_ at 0, TypedImage returns -1 until a note is shown again.
    shownId_ = 0;
    storedText_.clear();
}

std::vector<std::string> TNotesController::MemoVisualLines() const {
    std::vector<std::string> lines;
    QTextDocument* document = Memo1->document();
    // The cast gives null for a layout that is not a plain-text one; blocks are then read with
    // whatever layout they already have.
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Forces the line breaking of blocks not yet laid out, so every block gives the lines the
        // box would show.
        if (layout)
            layout->ensureBlockLayout(block);
        const QString text = block.text();
        const QTextLayout* lineLayout = block.layout();
        // A block with no laid-out line gives one line of its whole text; an empty paragraph gives
        // one empty string.
        if (!lineLayout || lineLayout->lineCount() == 0) {
            lines.push_back(text.toStdString());
            continue;
        }
        for (int i = 0; i < lineLayout->lineCount(); ++i) {
            const QTextLine line = lineLayout->lineAt(i);
            // A paragraph wrapped into two shown lines gives two strings, each cut from the
            // block's text by that line's start and length.
            lines.push_back(text.mid(line.textStart(), line.textLength()).toStdString());
        }
    }
    return lines;
}

void TNotesController::SaveNote() {
    const int selected = images_.Selected();
    // The store and the notebook are both checked; when the selection is out of either, nothing is
    // stored and shownId_ and storedText_ stay as they were.
    if (images_.Count() == 0 || selected < 0 || selected >= notebook_.Count())
        return;
    // The note is built from the shown lines, so where the box wraps at its current width decides
    // how the note's lines are split.
    notebook_.SetNote(selected, NoteFromMemoLines(MemoVisualLines()));
    // After this, TypedImage gives -1 until the box's text changes again.
    MarkStored();
}

void TNotesController::ClearNote() {
    if (images_.Count() == 0)
        return;
    const int selected = images_.Selected();
    // The box is emptied even for a selection outside the notebook; MarkStored then records the
    // empty text with id 0.
    Memo1->clear();
    if (selected >= 0 && selected < notebook_.Count())
        notebook_.SetNote(selected, std::string());
    MarkStored();
}

int TNotesController::TypedImage() const {
    // Gives -1 before the box exists, in a program that only shows notes, while no note is shown,
    // or when the text equals the text last shown or stored.
    if (!Memo1 || !NotesEdited() || shownId_ == 0 || Memo1->toPlainText() == storedText_)
        return -1;
    // The image is looked up by its id rather than by a remembered index, so an image moved by a
    // drag is still found at its new place.
    return notebook_.IndexOf(shownId_);
}

void TNotesController::StoreTypedNote() {
    const int typedFor = TypedImage();
    // SaveNote writes to the selected index, so the text is stored only when the image it was
    // typed for is still the selected one.
    if (typedFor >= 0 && typedFor == images_.Selected())
        SaveNote();
}

void TNotesController::MarkStored() {
    const int selected = images_.Selected();
    // With image 3 of 5 selected the shown id becomes notebook_.Id(3); with a selection of -1 or 5
    // it becomes 0.
    shownId_ = selected >= 0 && selected < notebook_.Count() ? notebook_.Id(selected) : 0;
    storedText_ = Memo1->toPlainText();
}

void TNotesController::SelectionShown(int index) {
    // Before BuildNotesPage there is no box to fill.
    if (Memo1)
        FillMemoFromNote(index);
}

void TNotesController::FillMemoFromNote(int index) {
    // Clearing first leaves the box empty when the index is outside the notebook.
    Memo1->clear();
    const bool shown = index >= 0 && index < notebook_.Count();
    if (shown)
        Memo1->setPlainText(QString::fromStdString(MemoTextFromNote(notebook_.Note(index))));
    // Paints at once rather than waiting for the event loop.
    Memo1->repaint();
    shownId_ = shown ? notebook_.Id(index) : 0;
    // The box's own text, not the note string, is kept, so TypedImage compares the box against
    // text in the same form MemoTextFromNote gave it.
    storedText_ = Memo1->toPlainText();
}

}  // namespace kn
