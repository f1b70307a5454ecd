#pragma once

#include <QLabel>

#include "widgets/FramelessForm.h"

namespace kn {

// The project's web address, which the About box's link opens.
inline constexpr char kProjectAddress[] = "https://kelvonotebook.example.org/";

// Where the About box stands each time it is shown: over the centre of the program's main window
// (the editor) or of the screen (the viewer).
enum class TAboutPlacement { MainFormCenter, ScreenCenter };

// What the editor needs to run, as its About box tells.
QString EditorRequirementsText();

// The About box: the product's name and version, what it needs to run (requirements, eight
// lines), the maker's link and rights notice, and Ok (modal result 1). Dragging any point of its
// face, or its border, moves it. Its labels take the room their texts need in the desktop's fonts,
// the design's sizes being the least, and the box grows with them.
class TAboutBox : public TFramelessForm {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr,
                       const QString& productName = QStringLiteral("Kelvo Notebook"),
                       TAboutPlacement placement = TAboutPlacement::MainFormCenter,
                       const QString& requirements = EditorRequirementsText());

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void bt_OKAboutClick();
    void Label4Click();

private:
    TAboutPlacement placement_;
    QLabel* Label4;  // the link
};

}  // namespace kn
