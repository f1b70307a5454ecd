#pragma once

#include <QString>

#include "widgets/Panel.h"

namespace kn {

// The status bar's four panels: the notebook's file, the image count, the selected image's
// name and its size.
class TStatusBar {
public:
    explicit TStatusBar(QWidget* parent);

    // Writes a panel's text, left-aligned as every status panel is.
    static void Set(TPanel* panel, const QString& text);
    void ShowImageCount(int count);
    // The notebook's file: the one last opened or saved, or a written executable.
    void ShowNotebookName(const QString& text);

    TPanel *pn_NameNotebook, *pn_NumImage, *pn_FileName, *pn_ImageSize;
};

}  // namespace kn
