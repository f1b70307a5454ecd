#include "mainwindow/StatusBar.h"

#include "mainwindow/FormParts.h"
#include "mainwindow/logic/StatusTexts.h"
#include "widgets/Colors.h"

namespace kn {
namespace {

TPanel* StatusPanel(QWidget* parent, const char* name) {
    auto* panel = new TPanel(parent, QString::fromLatin1(name));
    panel->SetColor(kPanelFill);
    panel->SetBorderColor(QColor(203, 150, 150));
    panel->setFont(CaptionFont(12));
    panel->SetCaption(QString(), Qt::AlignLeft | Qt::AlignVCenter, 4);
    return panel;
}

}  // namespace

TStatusBar::TStatusBar(QWidget* parent)
    : pn_NameNotebook(StatusPanel(parent, "pn_NameNotebook")),
      pn_NumImage(StatusPanel(parent, "pn_NumImage")),
      pn_FileName(StatusPanel(parent, "pn_FileName")),
      pn_ImageSize(StatusPanel(parent, "pn_ImageSize")) {
    pn_NumImage->setFixedWidth(110);
    pn_ImageSize->setFixedWidth(130);
}

void TStatusBar::Set(TPanel* panel, const QString& text) {
    panel->SetCaption(text, Qt::AlignLeft | Qt::AlignVCenter, 4);
}

void TStatusBar::ShowImageCount(int count) {
    Set(pn_NumImage, QString::fromStdString(ImageCountText(count)));
}

void TStatusBar::ShowNotebookName(const QString& text) {
    Set(pn_NameNotebook, text);
}

}  // namespace kn
