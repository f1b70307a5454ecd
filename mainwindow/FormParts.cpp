/*
 * Builds the main window's small controls: glyph buttons, hover-menu entries, tab buttons,
 * separator bands and zero-spacing layouts. Each builder creates its widget with `parent` as the
 * Qt parent, which owns it, and gives it a fixed size. Hover-menu entries and tab buttons share
 * the same caption font and the same caption and hover colours; tab buttons add a fixed 96×26 size
 * and a light fill.
 */
#include "mainwindow/FormParts.h"

#include "widgets/Colors.h"

namespace kn {

TSpeedButton* Button(QWidget* parent, const char* name, QSize size, const QString& hint,
                     const QPixmap& glyph) {
    auto* button = new TSpeedButton(parent, QString::fromLatin1(name));
    button->setFixedSize(size);
    button->SetHint(hint);
    button->SetGlyph(glyph);
    return button;
}

TSpeedButton* CaptionButton(QWidget* parent, const char* name, const QString& caption, QSize size) {
    auto* button = new TSpeedButton(parent, QString::fromLatin1(name));
    button->setText(caption);
    button->setFixedSize(size);
    button->setFont(CaptionFont(13, true));
    button->SetCaptionColor(kMenuCaption);
    button->SetHoverColor(kMenuHover);
    return button;
}

TSpeedButton* TabButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new TSpeedButton(parent, QString::fromLatin1(name));
    button->setText(caption);
    // The size is fixed whatever the caption's length, so a long caption is not given more room.
    button->setFixedSize(96, 26);
    button->setFont(CaptionFont(13, true));
    button->SetCaptionColor(kMenuCaption);
    button->SetHoverColor(kMenuHover);
    button->SetColor(QColor(255, 250, 244));
    return button;
}

TPanel* Separator(QWidget* parent) {
    auto* separator = new TPanel(parent);
    separator->setFixedHeight(4);
    separator->SetGradient(Qt::white, QColor(255, 228, 202));
    return separator;
}

QVBoxLayout* Column(QWidget* owner, int margin) {
    auto* layout = new QVBoxLayout(owner);
    // The margin applies to all four sides: Column(menu, 1) leaves a 1-pixel inset around every
    // entry.
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

QHBoxLayout* Row(QWidget* owner, int margin) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

}  // namespace kn
