/*
 * Hands the image the preview shows to the print window and runs that window modally, once pending
 * non-input events have been processed.
 */
#include "mainwindow/PrintCommands.h"

#include <QCoreApplication>

#include "dialogs/PrintForm.h"
#include "widgets/ImageView.h"

namespace kn {

void ShowPrintPreview(const TImageView& preview, TPrintForm* printForm) {
    // Pending events other than user input run first, so a click or keystroke queued meanwhile is
    // not handled before the modal window opens.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (preview.IsEmpty() || !printForm)
        return;
    printForm->SetMainPreviewImage(preview.Image());
    printForm->exec();
}

}  // namespace kn
