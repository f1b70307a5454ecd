/*
 * Builds the About box: a frameless form whose face, from MakeDialogFace, holds a boxed panel of
 * plain-text labels, a link label and an Ok button, each placed at a design rectangle through
 * TDesignLayout. Two TCaptionDrag objects, one on the face and one on the form, let either one
 * drag the box. setVisible places the box each time it goes from hidden to shown, centred on the
 * owner's window or on a screen. eventFilter watches only the link label: it swallows the label's
 * presses so they do not drag, and opens the project address on a left release over it.
 */
#include "dialogs/AboutBox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "dialogs/DialogParts.h"
#include "widgets/CaptionDrag.h"
#include "widgets/Colors.h"
#include "widgets/DesktopLauncher.h"

namespace kn {
namespace {

// The client size in design pixels, given to both TFramelessForm and MakeDialogFace so that the
// form and its face start from the same size.
constexpr QSize kClient(244, 347);
const QColor kTextColor(60, 30, 0);

// The labels take no presses of their own: a press on one falls through to the face, which drags
// the box.
QLabel* MakeLabel(TDesignLayout& layout, const char* name, const QString& text, const QRect& place,
                  const QFont& font, bool wrap = false) {
    // Parented to the container the layout manages, so the layout's placement applies to it and Qt
    // deletes it with that container.
    auto* label = new QLabel(text, layout.parentWidget());
    label->setObjectName(QString::fromLatin1(name));
    // Plain text, so a product name or requirements text containing markup characters is shown
    // exactly as typed.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(wrap);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, kTextColor);
    label->setPalette(colours);
    layout.Place(label, place);
    return label;
}

// A label as large as its text, from its place's top-left corner: in the captions' font its
// text is the design.
QLabel* MakeAutoSizeLabel(TDesignLayout& layout, const char* name, const QString& text, QPoint at,
                          const QFont& font) {
    // The box is the text's own single-line extent in this font, so a bold 13-pixel name gets a
    // larger box than the 10-pixel version line beside it.
    const QSize size = QFontMetrics(font).size(Qt::TextSingleLine, text);
    return MakeLabel(layout, name, text, QRect(at, size), font);
}

}  // namespace

QString EditorRequirementsText() {
    return QStringLiteral(
        "Minimum System Requirements:\n"
        "\n"
        "PC with: \n"
        "CPU 2.0 GHz, \n"
        "1 Gb of memory, \n"
        "video card,\n"
        "Linux, X11 desktop\n"
        "(Debian 12, Qt 6 and more\u2026).");
}

TAboutBox::TAboutBox(QWidget* parent, const QString& productName, TAboutPlacement placement,
                     const QString& requirements)
    : TFramelessForm(parent, QStringLiteral("AboutBox"), kClient), placement_(placement) {
    setWindowTitle(productName);

    // The returned layout's parentWidget is the face panel itself, which is renamed here and
    // handed to SetFace at the end.
    TDesignLayout* face = MakeDialogFace(this, kClient);
    QWidget* panelFill = face->parentWidget();
    panelFill->setObjectName(QStringLiteral("PanelFill1"));
    (new TCaptionDrag(panelFill))->setObjectName(QStringLiteral("FaceDrag"));
    (new TCaptionDrag(this))->setObjectName(QStringLiteral("BorderDrag"));

    // A frame rather than a panel: presses on it pass to the face below.
    auto* panel = new QFrame(panelFill);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    QPalette panelColours = panel->palette();
    panelColours.setColor(QPalette::Window, QColor(255, 250, 244));
    panelColours.setColor(QPalette::WindowText, FormColor());
    panel->setPalette(panelColours);
    // Label coordinates below are relative to this panel: ProductName at (8, 9) in the panel
    // stands at (15, 21) on the face.
    TDesignLayout* labels = face->PlaceContainer(panel, QRect(7, 12, 230, 281));

    const QFont plain = CaptionFont(10);
    MakeAutoSizeLabel(*labels, "ProductName", productName, {8, 9}, CaptionFont(13, true));
    MakeAutoSizeLabel(*labels, "Version", QStringLiteral("Version 1.0"), {8, 28}, plain);
    // The only label whose text comes from the caller; it gets a fixed 141 by 130 box and word
    // wrap, where the other captions are sized to their text.
    MakeLabel(*labels, "Label1", requirements, QRect(8, 55, 141, 130), plain, true);
    MakeAutoSizeLabel(*labels, "Label2", QStringLiteral("More software from Kelvo:"), {8, 195},
                      CaptionFont(12, true));

    QFont link(QStringLiteral("Arial"));
    link.setPixelSize(11);
    link.setUnderline(true);
    const QString address = QString::fromLatin1(kProjectAddress);
    QString shown = address;
    shown.remove(QStringLiteral("https://"));
    if (shown.endsWith(QLatin1Char('/')))
        shown.chop(1);
    Label4 = MakeLabel(*labels, "Label4", QStringLiteral("Kelvo\n") + shown, QRect(8, 213, 174, 28),
                       link, true);
    QPalette linkColours = Label4->palette();
    linkColours.setColor(QPalette::WindowText, QColor(0, 168, 84));
    Label4->setPalette(linkColours);
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->setToolTip(address);
    // The form filters the label's events, so eventFilter sees them before the label does.
    Label4->installEventFilter(this);

    MakeLabel(*labels, "Label3", QStringLiteral("\u00A9 Kelvo. All rights reserved."),
              QRect(8, 249, 129, 26), CaptionFont(10), true);

    // Placed on the face's layout, below the panel, which ends at y 293.
    TSpeedButton* ok =
        MakeTextButton(*face, "bt_OKAbout", QStringLiteral("&Ok"), QRect(73, 304, 97, 33));
    connect(ok, &QAbstractButton::clicked, this, &TAboutBox::bt_OKAboutClick);
    SetFace(panelFill);
}

void TAboutBox::setVisible(bool visible) {
    // Placed at every showing, before the window appears; the move also keeps the dialog's own
    // placement away.
    if (visible && !isVisible()) {
        // FitToFace runs before frameSize is read below, so the centring uses the size it leaves.
        FitToFace();
        QRect anchor;
        // The parent's top-level window, so a box parented to a child widget still centres on the
        // whole main window.
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (placement_ == TAboutPlacement::MainFormCenter && owner) {
            anchor = owner->frameGeometry();
        } else {
            // ScreenCenter, or MainFormCenter with no owner, falls back to the owner's screen or
            // else the primary screen.
            QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
            if (screen)
                anchor = screen->availableGeometry();
        }
        // With no screen the anchor stays a null rectangle, and the box keeps whatever position it
        // had.
        if (anchor.isValid()) {
            QRect place(QPoint(0, 0), frameSize());
            // Example: a 246 by 349 frame centred on a 1920 by 1080 screen at the origin gets its
            // top-left at (837, 365).
            place.moveCenter(anchor.center());
            move(place.topLeft());
        }
    }
    TFramelessForm::setVisible(visible);
}

void TAboutBox::bt_OKAboutClick() {
    // Ends a modal exec with result 1.
    done(1);
}

void TAboutBox::Label4Click() {
    // Opens the full address, not the shortened text the label shows.
    DesktopLauncher().OpenUrl(QUrl(QString::fromLatin1(kProjectAddress)));
}

// The link takes its own presses (they do not drag) and opens the address when the button is
// released over it.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Label4)
        return TFramelessForm::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // Consumed, so neither the label nor the face beneath starts a drag from the link.
            return true;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Opens only when the release is inside the label, so a press dragged off the link
            // before release opens nothing.
            if (mouse->button() == Qt::LeftButton &&
                Label4->rect().contains(mouse->position().toPoint()))
                Label4Click();
            return true;
        }
        default:
            // Every other event, including the tooltip, goes on to the label as usual.
            return false;
    }
}

}  // namespace kn
