#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

#include "platform/base/Log.h"
#include "widgets/TerminationSignal.h"

namespace kn {
namespace {

constexpr int kLongestUnbroken = 32;
constexpr QChar kBreak(0x200B);  // zero-width space

// Room the box's icon, margins and frame take beside its text.
constexpr int kBesideText = 120;

// The window a box belongs to: the dialog that asks, when one is up, else the active window,
// else the first window shown. The active window alone is not enough: a window system may leave
// none active while a frameless dialog asks.
QWidget* BoxOwner() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            return window;
    return nullptr;
}

// A box that stands over the centre of the window it belongs to, within the screen's work area,
// whatever the platform's own placement would do (some leave new windows at the screen's
// corner when no window manager places them).
class TMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // sizes the box to its text
        QWidget* owner = parentWidget();
        if (event->spontaneous() || !owner)
            return;
        QRect place(QPoint(0, 0), frameSize());
        place.moveCenter(owner->window()->frameGeometry().center());
        if (const QScreen* screen = owner->screen()) {
            const QRect room = screen->availableGeometry();
            place.moveLeft(std::clamp(place.left(), room.left(),
                                      std::max(room.left(), room.right() + 1 - place.width())));
            place.moveTop(std::clamp(place.top(), room.top(),
                                     std::max(room.top(), room.bottom() + 1 - place.height())));
        }
        move(place.topLeft());
    }
};

}  // namespace

QString WrappableText(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        out += c;
        if (c.isSpace()) {
            run = 0;
            continue;
        }
        ++run;
        // Never between the halves of a character outside the basic plane.
        const bool split = c.isHighSurrogate();
        if (!split && (c == QLatin1Char('/') || run >= kLongestUnbroken)) {
            out += kBreak;
            run = 0;
        }
    }
    return out;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) {
    auto box = std::make_unique<TMessageBox>(icon, QApplication::applicationDisplayName(),
                                             WrappableText(text), buttons, BoxOwner());
    box->setDefaultButton(defaultButton);
    box->setTextFormat(Qt::PlainText);
    const QScreen* screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const int room = screen->availableGeometry().width();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            label->setWordWrap(true);
            label->setMaximumWidth(std::max(room - kBesideText, 100));
        }
        box->setMaximumWidth(room);
    }
    return box;
}

TMessageBoxes::TMessageBoxes() : reporter_(*this), notifier_(*this) {}

TMessageBoxes::~TMessageBoxes() = default;

// Once SIGTERM came, what a command says goes to standard error: a box would hold the program
// up with nobody there to close it.
void TMessageBoxes::ReportError(const std::string& message) {
    if (TerminationRequested()) {
        LogLine(message);
        return;
    }
    MakeMessageBox(QMessageBox::Critical, QString::fromStdString(message), QMessageBox::Ok,
                   QMessageBox::Ok)
        ->exec();
}

void TMessageBoxes::ShowMessage(const std::string& text) {
    if (TerminationRequested()) {
        LogLine(text);
        return;
    }
    MakeMessageBox(QMessageBox::Information, QString::fromStdString(text), QMessageBox::Ok,
                   QMessageBox::Ok)
        ->exec();
}

bool TMessageBoxes::AskYesNo(const std::string& question) {
    if (TerminationRequested())
        return INotifier::AskYesNo(question);
    return MakeMessageBox(QMessageBox::Question, QString::fromStdString(question),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               ->exec() == QMessageBox::Yes;
}

TSaveAnswer TMessageBoxes::AskSaveChanges(const std::string& question) {
    if (TerminationRequested())
        return INotifier::AskSaveChanges(question);
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(
        QMessageBox::Question, QString::fromStdString(question),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // The desktop's theme may call the button "Discard" or "Close without Saving".
    box->button(QMessageBox::Discard)->setText(QStringLiteral("Don't Save"));
    box->setEscapeButton(QMessageBox::Cancel);
    switch (box->exec()) {
        case QMessageBox::Save:
            return TSaveAnswer::Save;
        case QMessageBox::Discard:
            return TSaveAnswer::DontSave;
        default:
            return TSaveAnswer::Cancel;
    }
}

}  // namespace kn
