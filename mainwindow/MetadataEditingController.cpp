#include "mainwindow/MetadataEditingController.h"

#include <QLocale>
#include <utility>

#include "mainwindow/Commands.h"
#include "mainwindow/FormParts.h"
#include "mainwindow/MetadataCommands.h"
#include "widgets/Colors.h"

namespace kn {

TMetadataEditingController::TMetadataEditingController(TImageStore& images, TImageView& preview,
                                                       TCommands& commands,
                                                       std::function<void(int index)> refresh)
    : images_(images), preview_(preview), commands_(commands), refresh_(std::move(refresh)) {}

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
    cb_AddThumbnail->setChecked(true);
}

void TMetadataEditingController::BuildIptcButtons(QWidget* parent, TStringGrid& grid) {
    iptcGrid_ = &grid;
    bt_ClearIPTC = commands_.MakeButton(Command::ClearIptc, parent);
    bt_ClearIPTC->move(8, 9);
    SpeedButton14 = commands_.MakeButton(Command::SaveIptc, parent);
    SpeedButton14->move(112, 9);
}

TMetadataCommandParts TMetadataEditingController::Parts() const {
    return {images_,
            preview_,
            *exifThumbnail_,
            *exifGrid_,
            *iptcGrid_,
            cb_AddThumbnail->isChecked(),
            QLocale::system().decimalPoint().toStdString(),
            refresh_};
}

void TMetadataEditingController::ClearExif() {
    kn::ClearExif(Parts());
}

void TMetadataEditingController::SaveExifChanges() {
    kn::SaveExifChanges(Parts());
}

void TMetadataEditingController::ClearIptc() {
    kn::ClearIptc(Parts());
}

void TMetadataEditingController::SaveIptcChanges() {
    kn::SaveIptcChanges(Parts());
}

}  // namespace kn
