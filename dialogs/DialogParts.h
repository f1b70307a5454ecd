#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

#include "widgets/CaptionDrag.h"
#include "widgets/DesignLayout.h"
#include "widgets/ElidedLabel.h"
#include "widgets/Panel.h"
#include "widgets/SpeedButton.h"

namespace kn {

// The pieces the dialogs share: the filled face, the caption panel with its exit button and
// drag, labels, buttons and the list rows with an icon before the name. Each piece is made on
// the container a TDesignLayout lays out and placed there at its design box, from which it grows
// where its text needs more room.

// A panel filling the client area of a frameless form (inside its 1-pixel border), laid out to
// the design size `clientSize`; the form is to take it as its face.
TDesignLayout* MakeDialogFace(QWidget* form, QSize clientSize);

// The caption panel along the top of the face: 25 pixels high and as wide as the face, caption
// left-aligned in bold italic 16-pixel type, with the exit button at its right end.
struct TCaptionParts {
    TPanel* Panel;
    TSpeedButton* Exit;
    TCaptionDrag* Drag;
};
TCaptionParts MakeCaptionPanel(TDesignLayout& face, const QColor& captionColor,
                               const QString& caption);

QLabel* MakeDialogLabel(TDesignLayout& layout, const char* name, const QString& text,
                        const QRect& place,
                        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// The same for a label whose text the dialog sets as it works (names, paths, counts, sizes):
// cut with "…" where it does not fit, whole in its tooltip.
TElidedLabel* MakeElidedLabel(TDesignLayout& layout, const char* name, const QRect& place,
                              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
TSpeedButton* MakeTextButton(TDesignLayout& layout, const char* name, const QString& caption,
                             const QRect& place);
TSpeedButton* MakeGlyphButton(TDesignLayout& layout, const char* name, const QString& hint,
                              const QPixmap& glyph, const QRect& place);
QLineEdit* MakeEditBox(TDesignLayout& layout, const char* name, const QRect& place);
// The panel shown over an empty list.
TPanel* MakeEmptyListPanel(TDesignLayout& layout, const QRect& place);

// A list of fixed 16-pixel rows, each an icon (chosen by `iconOf`, -1 for none) at 2 pixels from
// the left and the name at 16 + 4 pixels, filled with the selection colour when selected.
class TIconRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TIconRowDelegate(QObject* parent, const std::vector<QPixmap>* icons,
                     std::function<int(const QString& name)> iconOf);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A row that does not show its whole name has it as its tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The name as a row `rowWidth` pixels wide shows it in `font`: cut at its end with "…"
    // where it does not fit beside the icon.
    static QString ShownName(const QString& name, const QFont& font, int rowWidth);

private:
    const std::vector<QPixmap>* icons_;
    std::function<int(const QString&)> iconOf_;
};

QListWidget* MakeFileList(TDesignLayout& layout, const char* name, const QRect& place);

// A 16 x 16 row icon: a small sheet in `color` marked with a short text.
QPixmap MakeFileTypeIcon(const QString& mark, const QColor& color);

// The folder with a trailing "/" ("/" stays "/").
QString WithTrailingSlash(const QString& folder);

}  // namespace kn
