#include "dialogs/InfoForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

#include "widgets/Colors.h"
#include "widgets/DesignLayout.h"
#include "widgets/ElidedLabel.h"
#include "widgets/Glyphs.h"
#include "widgets/Panel.h"

namespace kn {
namespace {

constexpr QSize kClientSize(304, 105);

QLabel* MakeLabel(TDesignLayout& layout, QLabel* label, const QString& name, const QRect& place,
                  int fontHeight, Qt::Alignment alignment) {
    label->setObjectName(name);
    label->setFont(CaptionFont(fontHeight, true));
    label->setAlignment(alignment);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, BgrColor(4755712));
    label->setPalette(colours);
    label->setAttribute(Qt::WA_TranslucentBackground);
    layout.Place(label, place, DesignAnchor::Span);
    return label;
}

}  // namespace

TInfoForm::TInfoForm(QWidget* parent)
    : TFramelessForm(parent, QStringLiteral("InfoForm"), kClientSize) {
    // It only shows how a command goes: the keyboard focus stays where the user had it.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(CaptionFont(11));

    auto* background = new TPanel(this, QStringLiteral("PanelFill1"));
    background->SetWallpaper(WallpaperTile(QColor(255, 240, 225)));
    auto* layout = new TDesignLayout(background, kClientSize);

    Label1 = MakeLabel(*layout, new QLabel(background), QStringLiteral("Label1"),
                       QRect(0, 0, 304, 25), 16, Qt::AlignCenter);
    // The file a command works on: a long name is cut with "…", whole in the tooltip.
    Label2 = MakeLabel(*layout, new TElidedLabel(background), QStringLiteral("Label2"),
                       QRect(0, 25, 304, 15), 13, Qt::AlignHCenter | Qt::AlignTop);

    ProgressBar1 = new TSmoothProgressBar(background, QStringLiteral("ProgressBar1"));
    layout->Place(ProgressBar1, QRect(31, 63, 241, 17));
    ProgressBar1->SetBarColor(FormColor());
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(100);
    SetFace(background);
}

void TInfoForm::SetOperation(const QString& operation) {
    Label1->setText(operation);
}

void TInfoForm::SetFile(const QString& file) {
    Label2->setText(file);
}

void TInfoForm::SetBar(double max, double position) {
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(max);
    ProgressBar1->SetPosition(position);
}

void TInfoForm::ShowNow() {
    // Measured before it is placed: a text set since the last showing may have grown it.
    FitToFace();
    MoveToOwnerCentre();
    show();
    raise();
    WaitUntilOnScreen();
    repaint();
    ProgressBar1->repaint();
}

// The window system maps a new window and says so through events; until they are handled the
// window cannot be drawn, and the command that showed it keeps the window thread busy. So they
// are handled here, with everything else that is not the user's input, for a moment at most.
void TInfoForm::WaitUntilOnScreen() {
    const auto onScreen = [this] { return windowHandle() && windowHandle()->isExposed(); };
    QWidget* const active = QApplication::activeWindow();
    QElapsedTimer waited;
    waited.start();
    while (!onScreen() && waited.elapsed() < kOnScreenWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!onScreen())
            QThread::msleep(1);
    }
    // A window system that activates every window it maps would leave no window active once
    // this one hides again.
    if (active && active != this && QApplication::activeWindow() != active)
        QApplication::setActiveWindow(active);
}

void TInfoForm::Step(double position) {
    ProgressBar1->SetPosition(position);
    ProgressBar1->repaint();
}

}  // namespace kn
