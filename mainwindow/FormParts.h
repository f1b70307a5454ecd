#pragma once

// The main window's colours and the small builders its controllers make their controls with.

#include <QBoxLayout>
#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"

namespace kn {

inline const QColor kPanelFill(255, 240, 225);
inline const QColor kGlyphColor(110, 45, 10);
inline const QColor kMenuCaption(0, 140, 70);
inline const QColor kMenuHover(136, 68, 68);
inline const QColor kMenuBorder(203, 150, 150);
inline const QColor kNonEditable(235, 245, 236);
inline const QColor kEditable(248, 245, 233);

// A glyph button of a fixed size with its hint.
TSpeedButton* Button(QWidget* parent, const char* name, QSize size, const QString& hint,
                     const QPixmap& glyph = QPixmap());
// A hover menu's entry: a caption that turns dark red under the pointer.
TSpeedButton* CaptionButton(QWidget* parent, const char* name, const QString& caption, QSize size);
// A tab page's command button.
TSpeedButton* TabButton(QWidget* parent, const char* name, const QString& caption);
// The thin band between groups of a hover menu.
TPanel* Separator(QWidget* parent);
// A layout without margins or spacing, unless a margin is given.
QVBoxLayout* Column(QWidget* owner, int margin = 0);
QHBoxLayout* Row(QWidget* owner, int margin = 0);

}  // namespace kn
