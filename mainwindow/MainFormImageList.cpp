// The commands on the list of images: Remove Image, Clear All, Copy and Rename Image.
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include "mainwindow/MainForm.h"
#include "mainwindow/logic/StatusTexts.h"

namespace kn {
namespace {

void SetStatus(TPanel* panel, const QString& text) {
    panel->SetCaption(text, Qt::AlignLeft | Qt::AlignVCenter, 4);
}

}  // namespace

void TMainForm::bt_RemoveClick() {
    ToolsPanelMouseEnter();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (Images->Count() == 0)
        return;
    SetStatus(pn_NameNotebook, QString());
    // With no image selected there is nothing to remove.
    if (!Images->Remove(ThumbView1->SelectedImage()))
        return;
    pn_ThumbnailsResize();
    if (Images->Count() > 0)
        ThumbView1ImageSelect(ThumbView1->SelectedImage());
    else
        ShowNoImage();
    SetStatus(pn_NumImage, QString::fromStdString(ImageCountText(Images->Count())));
}

void TMainForm::ShowNoImage() {
    ImageView1->Clear();
    ImageView1->IOParams().ResetMetadata();
    ImageView1->repaint();
    ThumbImage->Clear();
    ThumbImage->repaint();
    EmptyGrids();
    Memo1->clear();
    SetStatus(pn_FileName, QString());
    SetStatus(pn_ImageSize, QString());
}

void TMainForm::bt_RemoveAllClick() {
    ToolsPanelMouseEnter();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (Images->Count() == 0)
        return;
    SetStatus(pn_NameNotebook, QString());
    CurrentNotebookFile.clear();
    ed_Annotation->clear();
    Images->Clear();
    ThumbView1->repaint();
    ImageView1->Clear();
    ImageView1->IOParams().ResetMetadata();
    ImageView1->repaint();
    pn_ThumbnailsResize();
    ThumbImage->Clear();
    ThumbImage->repaint();
    EmptyGrids();
    StringGrid1SelectCell(0, 1);
    StringGrid1->viewport()->repaint();
    StringGrid2SelectCell(0, 1);
    StringGrid2->viewport()->repaint();
    StringGrid3SelectCell(0, 1);
    StringGrid3->viewport()->repaint();
    Memo1->clear();
    SetStatus(pn_FileName, QString());
    SetStatus(pn_ImageSize, QString());
    SetStatus(pn_NumImage, QString());
}

// The full image as stored goes to the clipboard: a rotation shown in the preview is not copied.
void TMainForm::bt_CopyClick() {
    ToolsPanelMouseEnter();
    const int selected = ThumbView1->SelectedImage();
    if (Images->Count() == 0 || selected < 0)
        return;
    QGuiApplication::clipboard()->setImage(Images->FullImage(selected));
}

void TMainForm::bt_RenameClick() {
    ToolsPanelMouseEnter();
    pn_Rename->show();
}

void TMainForm::bt_CloseRenameClick() {
    pn_Rename->hide();
}

// The name lives in the strip's caption only; the panel stays open for the next image.
void TMainForm::bt_AcceptRenameClick() {
    const int selected = ThumbView1->SelectedImage();
    if (Images->Count() == 0 || selected < 0)
        return;
    Images->SetName(selected, ed_RenameImage->text());
    ThumbView1->repaint();
    SetStatus(pn_FileName, Images->Name(selected));
}

}  // namespace kn
