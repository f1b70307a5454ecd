#pragma once

#include <QString>
#include <QTimer>

#include "widgets/Panel.h"

class QBoxLayout;

namespace kn {

// The status bar's four panels: the notebook's file, the image count, the selected image's
// name and its size.
class TStatusBar {
public:
    explicit TStatusBar(QWidget* parent);

    // Places the panels, in their order, on the window's status row.
    void PlaceIn(QBoxLayout& row) const;

    // The notebook's file: the one last opened or saved, or a written executable.
    void ShowNotebookName(const QString& text);
    void ShowImageCount(int count);
    // An empty count panel, as for a cleared notebook.
    void ClearImageCount();
    // The selected image's name and its size in pixels.
    void ShowFileName(const QString& name);
    void ShowImageSize(int width, int height);
    // Empties the selected image's panels, as when nothing is selected.
    void ClearImage();
    // A short word to the user, shown for a few seconds where the notebook's file is named,
    // which then comes back.
    void ShowHint(const QString& text);

    // How long a hint stays.
    static constexpr int kHintMs = 5000;

private:
    // Writes a panel's text, left-aligned as every status panel is.
    static void Set(TPanel* panel, const QString& text);

    TPanel *pn_NameNotebook, *pn_NumImage, *pn_FileName, *pn_ImageSize;
    QString notebookName_;  // what the first panel shows when no hint stands there
    QTimer* hintTimer_;
};

}  // namespace kn
