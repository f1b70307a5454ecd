/*
 * Fills the viewer's dialog setup: its format list, desktop centring, black picture background,
 * caption colour and shown file sizes.
 */
#include "viewer/ViewerSaveDialog.h"

namespace kn {

TSaveDialogSetup ViewerSaveDialogSetup() {
    TSaveDialogSetup setup;
    setup.Formats = kViewerDialogList;
    setup.CentredOnDesktop = true;
    setup.ImageBackground = Qt::black;
    setup.CaptionColor = QColor(0, 144, 72);
    setup.ShowsFileSize = true;
    return setup;
}

}  // namespace kn
