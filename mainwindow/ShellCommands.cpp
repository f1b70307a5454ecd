// The commands that reach the desktop around the program: the association of notebook files,
// the help document and the About box.
#include "mainwindow/ShellCommands.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <vector>

#include "dialogs/AboutBox.h"
#include "platform/base/DesktopAssociation.h"
#include "platform/base/Paths.h"
#include "widgets/Colors.h"
#include "widgets/DesktopLauncher.h"
#include "widgets/MessageBoxes.h"

namespace kn {
namespace {

// The extension given to AssociateExtension, written without its dot.
constexpr char kNotebookExtension[] = "kvb";

// Encodes `image` as PNG into memory through a QBuffer that writes into `bytes`, so each icon
// reaches the desktop as bytes and not as a file.
QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

QImage ProgramIcon(int size) {
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is laid out on a 64-unit square and scaled to `size`: at 16 one unit is a
    // quarter pixel, at 256 it is four pixels.
    p.scale(size / 64.0, size / 64.0);

    // A notebook in the windows' colour with a photo on its cover and rings along its spine.
    p.setPen(Qt::NoPen);
    // The darker copy, 3 units right and 2 down, is drawn first so the cover painted over it
    // leaves only its right and lower edges showing.
    p.setBrush(FormColor().darker(140));
    p.drawRoundedRect(QRectF(12, 5, 46, 56), 5, 5);
    p.setBrush(FormColor());
    p.drawRoundedRect(QRectF(9, 3, 46, 56), 5, 5);
    p.setBrush(QColor(255, 240, 225));
    // The photo spans 19..49 by 13..37; the hills rise from its lower edge at y 37 and the sun
    // sits at (42, 19) inside it.
    p.drawRect(QRectF(19, 13, 30, 24));
    p.setBrush(QColor(0, 140, 70));
    QPainterPath hills;
    hills.moveTo(19, 37);
    hills.lineTo(28, 25);
    hills.lineTo(34, 31);
    hills.lineTo(39, 26);
    hills.lineTo(49, 37);
    hills.closeSubpath();
    p.drawPath(hills);
    p.setBrush(QColor(255, 200, 60));
    p.drawEllipse(QPointF(42, 19), 3, 3);
    p.setBrush(QColor(255, 240, 225));
    p.drawRoundedRect(QRectF(19, 43, 30, 4), 2, 2);
    // The rings run from x 5 to 13, across the cover's left edge at 9.
    p.setPen(QPen(QColor(230, 230, 230), 2.5, Qt::SolidLine, Qt::RoundCap));
    for (double y : {12.0, 24.0, 36.0, 48.0})
        p.drawLine(QPointF(5, y), QPointF(13, y));
    return icon;
}

void AssociateNotebookFiles(const std::string& programPath) {
    std::vector<AssociationIcon> icons;
    // Each size is drawn on its own at that size, not scaled from one image.
    for (int size : kProgramIconSizes) {
        const QByteArray png = PngBytes(ProgramIcon(size));
        // The PNG bytes are copied with an explicit length, so zero bytes inside the data are
        // kept.
        icons.push_back({size, std::string(png.constData(), static_cast<size_t>(png.size()))});
    }
    AssociateExtension(kNotebookExtension, programPath, icons);
}

void OpenHelpDocument(const std::string& programFolder) {
    IDesktopLauncher& launcher = DesktopLauncher();
    const QString document = QString::fromStdString(JoinPath(programFolder, kHelpDocumentName));
    // A program given a missing file would only show an error of its own.
    if (!QFileInfo(document).isFile())
        return;
    const QUrl url = QUrl::fromLocalFile(document);
    // The PDF program is tried only when the desktop names one for application/pdf; when it names
    // one but OpenUrl fails, the browser is tried next.
    if (!launcher.DefaultApplication(QStringLiteral("application/pdf")).isEmpty() &&
        launcher.OpenUrl(url))
        return;
    // Browsers show PDF files too.
    if (launcher.OpenInWebBrowser(url))
        return;
    // %1 takes the document's path; Yes is the default button.
    const auto box =
        MakeMessageBox(QMessageBox::Warning, QString::fromLatin1(kNoHelpProgramText).arg(document),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    box->setWindowTitle(QString::fromLatin1(kNoHelpProgramCaption));
    if (box->exec() == QMessageBox::Yes)
        launcher.OpenUrl(QUrl::fromLocalFile(QString::fromStdString(programFolder)));
}

void ShowAboutBox(TAboutBox* box) {
    if (box)
        box->exec();
}

}  // namespace kn
