#include "dialogs/DirectoryDialogForm.h"

namespace kn {

TDirectoryDialogForm::TDirectoryDialogForm(QWidget* parent)
    : TFramelessForm(parent, QStringLiteral("DirectoryDialogForm"), QSize(389, 470)) {
    setWindowTitle(QStringLiteral("Select or Create Directory"));
}

}  // namespace kn
