#include "dialogs/AboutBox.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "dialogs/DialogParts.h"
#include "widgets/Colors.h"
#include "widgets/DesktopLauncher.h"

namespace kn {
namespace {

constexpr QSize kClient(244, 347);
const QColor kTextColor(60, 30, 0);

// The labels take no presses of their own: a press on one falls through to the face, which drags
// the box.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place,
                  const QFont& font, bool wrap = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(wrap);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, kTextColor);
    label->setPalette(colours);
    return label;
}

// A label whose size is what its text needs, from its place's top-left corner.
QLabel* MakeAutoSizeLabel(QWidget* parent, const char* name, const QString& text, QPoint at,
                          const QFont& font) {
    QLabel* label = MakeLabel(parent, name, text, QRect(at, QSize(1, 1)), font);
    label->adjustSize();
    return label;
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

    PanelFill1 = MakeDialogFace(this, kClient);
    PanelFill1->setObjectName(QStringLiteral("PanelFill1"));
    FaceDrag = new TCaptionDrag(PanelFill1);
    BorderDrag = new TCaptionDrag(this);

    // A frame rather than a panel: presses on it pass to the face below.
    Panel1 = new QFrame(PanelFill1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(7, 12, 230, 281);
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setAutoFillBackground(true);
    QPalette panelColours = Panel1->palette();
    panelColours.setColor(QPalette::Window, QColor(255, 250, 244));
    panelColours.setColor(QPalette::WindowText, FormColor());
    Panel1->setPalette(panelColours);

    const QFont plain = CaptionFont(10);
    ProductName =
        MakeAutoSizeLabel(Panel1, "ProductName", productName, {8, 9}, CaptionFont(13, true));
    Version = MakeAutoSizeLabel(Panel1, "Version", QStringLiteral("Version 1.0"), {8, 28}, plain);
    Label1 = MakeLabel(Panel1, "Label1", requirements, QRect(8, 55, 141, 130), plain, true);
    Label2 = MakeAutoSizeLabel(Panel1, "Label2", QStringLiteral("More software from Kelvo:"),
                               {8, 195}, CaptionFont(12, true));

    QFont link(QStringLiteral("Arial"));
    link.setPixelSize(11);
    link.setUnderline(true);
    const QString address = QString::fromLatin1(kProjectAddress);
    QString shown = address;
    shown.remove(QStringLiteral("https://"));
    if (shown.endsWith(QLatin1Char('/')))
        shown.chop(1);
    Label4 = MakeLabel(Panel1, "Label4", QStringLiteral("Kelvo\n") + shown, QRect(8, 213, 174, 28),
                       link, true);
    QPalette linkColours = Label4->palette();
    linkColours.setColor(QPalette::WindowText, QColor(0, 168, 84));
    Label4->setPalette(linkColours);
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->setToolTip(address);
    Label4->installEventFilter(this);

    Label3 = MakeLabel(Panel1, "Label3", QStringLiteral("\u00A9 Kelvo. All rights reserved."),
                       QRect(8, 249, 129, 26), CaptionFont(10), true);

    bt_OKAbout =
        MakeTextButton(PanelFill1, "bt_OKAbout", QStringLiteral("&Ok"), QRect(73, 304, 97, 33));
    connect(bt_OKAbout, &QAbstractButton::clicked, this, &TAboutBox::bt_OKAboutClick);
}

void TAboutBox::setVisible(bool visible) {
    // Placed at every showing, before the window appears; the move also keeps the dialog's own
    // placement away.
    if (visible && !isVisible()) {
        QRect anchor;
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (placement_ == TAboutPlacement::MainFormCenter && owner) {
            anchor = owner->frameGeometry();
        } else {
            QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
            if (screen)
                anchor = screen->availableGeometry();
        }
        if (anchor.isValid()) {
            QRect place(QPoint(0, 0), frameSize());
            place.moveCenter(anchor.center());
            move(place.topLeft());
        }
    }
    TFramelessForm::setVisible(visible);
}

void TAboutBox::bt_OKAboutClick() {
    done(1);
}

void TAboutBox::Label4Click() {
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
            return true;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                Label4->rect().contains(mouse->position().toPoint()))
                Label4Click();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace kn
