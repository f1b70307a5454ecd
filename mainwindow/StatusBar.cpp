/*
 * Keeps the status bar's four panels and what each shows. Every text goes through Set, so all
 * panels share one alignment and margin. The first panel also serves for hints: ShowHint writes
 * there and starts a single-shot timer, whose timeout writes back notebookName_, the text
 * ShowNotebookName last stored. ShowNotebookName stops that timer, so a new name replaces a hint
 * at once.
 */
#include "mainwindow/StatusBar.h"

#include <QBoxLayout>

#include "mainwindow/FormParts.h"
#include "mainwindow/logic/StatusTexts.h"
#include "widgets/Colors.h"

namespace kn {
namespace {

// Every status panel is built alike: fill, reddish border, 12-point caption font and an empty
// left-aligned caption.
TPanel* StatusPanel(QWidget* parent, const char* name) {
    auto* panel = new TPanel(parent, QString::fromLatin1(name));
    panel->SetColor(kPanelFill);
    panel->SetBorderColor(QColor(203, 150, 150));
    panel->setFont(CaptionFont(12));
    // Sets the same alignment and margin of 4 that Set uses later, with no text yet.
    panel->SetCaption(QString(), Qt::AlignLeft | Qt::AlignVCenter, 4);
    // A long name ends in "…" at the border, and shows whole in the tooltip.
    panel->SetElidedCaption(true);
    return panel;
}

}  // namespace

TStatusBar::TStatusBar(QWidget* parent)
    : pn_NameNotebook(StatusPanel(parent, "pn_NameNotebook")),
      pn_NumImage(StatusPanel(parent, "pn_NumImage")),
      pn_FileName(StatusPanel(parent, "pn_FileName")),
      pn_ImageSize(StatusPanel(parent, "pn_ImageSize")) {
    // Only the count and the size get fixed widths; the two names take the rest of the row in
    // PlaceIn.
    pn_NumImage->setFixedWidth(110);
    pn_ImageSize->setFixedWidth(130);
    for (TPanel* panel : {pn_NameNotebook, pn_NumImage, pn_FileName, pn_ImageSize})
        panel->setFixedHeight(18);
    // The timer is a child of the first panel, so it is destroyed with it; being single-shot, it
    // fires once, kHintMs (5000 ms) after each start.
    hintTimer_ = new QTimer(pn_NameNotebook);
    hintTimer_->setSingleShot(true);
    hintTimer_->setInterval(kHintMs);
    // Restores the stored name, not whatever the panel shows, so the hint text never stays.
    QObject::connect(hintTimer_, &QTimer::timeout, pn_NameNotebook,
                     [this] { Set(pn_NameNotebook, notebookName_); });
}

// The two names share what the fixed-width count and size leave.
void TStatusBar::PlaceIn(QBoxLayout& row) const {
    row.addWidget(pn_NameNotebook, 1);
    row.addWidget(pn_NumImage);
    row.addWidget(pn_FileName, 1);
    row.addWidget(pn_ImageSize);
}

void TStatusBar::Set(TPanel* panel, const QString& text) {
    panel->SetCaption(text, Qt::AlignLeft | Qt::AlignVCenter, 4);
}

void TStatusBar::ShowNotebookName(const QString& text) {
    // A pending hint is dropped; without this stop the timeout would only write the same name
    // again.
    hintTimer_->stop();
    notebookName_ = text;
    Set(pn_NameNotebook, text);
}

void TStatusBar::ShowImageCount(int count) {
    Set(pn_NumImage, QString::fromStdString(ImageCountText(count)));
}

void TStatusBar::ClearImageCount() {
    Set(pn_NumImage, QString());
}

void TStatusBar::ShowFileName(const QString& name) {
    Set(pn_FileName, name);
}

void TStatusBar::ShowImageSize(int width, int height) {
    Set(pn_ImageSize, QString::fromStdString(ImageSizeText(width, height)));
}

void TStatusBar::ClearImage() {
    Set(pn_FileName, QString());
    Set(pn_ImageSize, QString());
}

void TStatusBar::ShowHint(const QString& text) {
    Set(pn_NameNotebook, text);
    // start restarts a running timer, so a second hint within 5 s gets its own full 5 s before the
    // name returns.
    hintTimer_->start();
}

}  // namespace kn
