/*
 * Keeps what is typed into the metadata grids from being lost. The controller makes the EXIF and
 * IPTC buttons and runs the MetadataCommands functions with a TMetadataCommandParts built from its
 * references and the grids it was given. It also keeps each grid's value column as a baseline,
 * taken when the selection shows an image and again after each command stores. TypedImage compares
 * the grids with those baselines, and StoreTypedEdits runs Save Changes only for a grid that
 * differs, naming the typed rows if it is refused. The Build methods must run before any command,
 * since Parts dereferences the grid, thumbnail and check box pointers they set.
 */
#include "mainwindow/MetadataEditingController.h"

#include <QLocale>
#include <utility>

#include "mainwindow/Commands.h"
#include "mainwindow/FormParts.h"
#include "mainwindow/ImageStore.h"
#include "mainwindow/MetadataCommands.h"
#include "platform/base/Error.h"
#include "widgets/Colors.h"

namespace kn {
namespace {

// The value column's data rows.
QStringList ValueColumn(const TStringGrid& grid) {
    // Row 0 is left out, so item i of the list belongs to grid row i + 1; TypedRows relies on that
    // pairing.
    QStringList values;
    for (int row = 1; row < grid.RowCount(); ++row)
        values.append(grid.Cells(1, row));
    return values;
}

std::string Quoted(const QString& text) {
    return "\"" + text.toStdString() + "\"";
}

}  // namespace

TMetadataEditingController::TMetadataEditingController(TImageStore& images, TImageView& preview,
                                                       TSelection& selection, TCommands& commands,
                                                       std::function<void(int index)> refresh)
    : images_(images),
      notebook_(images.Notebook()),
      preview_(preview),
      selection_(selection),
      commands_(commands),
      refresh_(std::move(refresh)) {
    // Registered so that SelectionShown resets both baselines whenever an image is shown; the
    // destructor removes it again so the selection never calls a destroyed controller.
    selection_.AddObserver(this);
}

TMetadataEditingController::~TMetadataEditingController() {
    selection_.RemoveObserver(this);
}

void TMetadataEditingController::BuildExifButtons(QWidget* parent, TStringGrid& grid,
                                                  TImageView& thumbnail) {
    exifGrid_ = &grid;
    exifThumbnail_ = &thumbnail;
    bt_ClearExif = commands_.MakeButton(Command::ClearExif, parent);
    bt_ClearExif->move(112, 40);
    bt_AssignExif = commands_.MakeButton(Command::SaveExif, parent);
    bt_AssignExif->move(216, 40);
    cb_AddThumbnail = new QCheckBox(QStringLiteral("Add Thumbnail to Exif"), parent);
    cb_AddThumbnail->setObjectName(QStringLiteral("cb_AddThumbnail"));
    cb_AddThumbnail->setFont(CaptionFont(13));
    cb_AddThumbnail->setGeometry(112, 76, 200, 20);
    // Ticked from the start, so EXIF Save Changes adds a thumbnail unless the user unticks it.
    cb_AddThumbnail->setChecked(true);
}

void TMetadataEditingController::BuildIptcButtons(QWidget* parent, TStringGrid& grid) {
    iptcGrid_ = &grid;
    bt_ClearIPTC = commands_.MakeButton(Command::ClearIptc, parent);
    bt_ClearIPTC->move(8, 9);
    SpeedButton14 = commands_.MakeButton(Command::SaveIptc, parent);
    SpeedButton14->move(112, 9);
}

TMetadataCommandParts TMetadataEditingController::Parts(
    std::function<void(int index)> refresh) const {
    // Built anew for each command, so the check box state and the system decimal point are read
    // when the command runs, not when the controller was made.
    return {images_,
            preview_,
            *exifThumbnail_,
            *exifGrid_,
            *iptcGrid_,
            cb_AddThumbnail->isChecked(),
            QLocale::system().decimalPoint().toStdString(),
            std::move(refresh)};
}

// The EXIF commands end with the refresh: what the grid holds then is stored, and the refresh
// shows it as stored.
void TMetadataEditingController::ClearExif() {
    kn::ClearExif(Parts([this](int index) {
        MarkExifStored();
        refresh_(index);
    }));
}

void TMetadataEditingController::SaveExifChanges() {
    kn::SaveExifChanges(Parts([this](int index) {
        MarkExifStored();
        refresh_(index);
    }));
}

void TMetadataEditingController::ClearIptc() {
    // The IPTC commands do no refresh, so the baseline is taken after the call returns; if the
    // call throws, the mark is skipped and the typed text still counts as typed.
    kn::ClearIptc(Parts(refresh_));
    MarkIptcStored();
}

void TMetadataEditingController::SaveIptcChanges() {
    kn::SaveIptcChanges(Parts(refresh_));
    MarkIptcStored();
}

void TMetadataEditingController::SelectionShown(int index) {
    // An index outside the notebook, such as -1, stores id 0, which TypedImage treats as nothing
    // shown. An id is kept rather than an index, so the image can still be found after others
    // move.
    shownId_ = index >= 0 && index < notebook_.Count() ? notebook_.Id(index) : 0;
    MarkExifStored();
    MarkIptcStored();
}

void TMetadataEditingController::MarkExifStored() {
    // Does nothing until BuildExifButtons has supplied the grid.
    if (exifGrid_)
        exifStored_ = ValueColumn(*exifGrid_);
}

void TMetadataEditingController::MarkIptcStored() {
    if (iptcGrid_)
        iptcStored_ = ValueColumn(*iptcGrid_);
}

QStringList TMetadataEditingController::TypedRows(const TStringGrid& grid,
                                                  const QStringList& stored) {
    QStringList rows;
    for (int row = 1; row < grid.RowCount(); ++row) {
        // Example: with three data rows and two stored values, row 3 is compared with an empty
        // string, so it counts as typed only when its cell is not empty.
        const int i = row - 1;
        if (grid.Cells(1, row) != (i < stored.size() ? stored[i] : QString()))
            rows.append(grid.Cells(0, row));
    }
    return rows;
}

int TMetadataEditingController::TypedImage() const {
    if (!exifGrid_ || !iptcGrid_ || shownId_ == 0)
        return -1;
    // Committing first makes a cell still open in its editor part of the comparison.
    exifGrid_->CommitEdit();
    iptcGrid_->CommitEdit();
    if (ValueColumn(*exifGrid_) == exifStored_ && ValueColumn(*iptcGrid_) == iptcStored_)
        return -1;
    return notebook_.IndexOf(shownId_);
}

void TMetadataEditingController::StoreGrid(const TStringGrid& grid, const QStringList& stored,
                                           const std::function<void()>& store) const {
    const QStringList rows = TypedRows(grid, stored);
    // A grid with no typed row is not stored at all, so an unchanged grid is never written back.
    if (rows.isEmpty())
        return;
    try {
        store();
    } catch (const Error& e) {
        std::string named;
        for (qsizetype i = 0; i < rows.size(); ++i)
            named += (i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ") + Quoted(rows[i]);
        throw Error("What was typed in " + named + " of " +
                    Quoted(images_.Name(images_.Selected())) + " is not stored: " + e.what());
    }
}

// IPTC first: its store shows nothing again, while the EXIF store's refresh fills both grids
// anew.
void TMetadataEditingController::StoreTypedEdits(bool showAfter) {
    const int typedFor = TypedImage();
    // Stores nothing when no grid differs, or when the selection has moved off the image the grids
    // show, since the commands act on the selected image.
    if (typedFor < 0 || typedFor != images_.Selected())
        return;
    StoreGrid(*iptcGrid_, iptcStored_, [this] { SaveIptcChanges(); });
    StoreGrid(*exifGrid_, exifStored_, [this, showAfter] {
        if (showAfter)
            SaveExifChanges();
        else
            kn::SaveExifChanges(Parts([this](int) { MarkExifStored(); }));
    });
}

}  // namespace kn
