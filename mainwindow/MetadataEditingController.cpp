#include "mainwindow/MetadataEditingController.h"

#include "mainwindow/FormParts.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MetadataCommands.h"
#include "widgets/Colors.h"

namespace kn {

void TMetadataEditingController::BuildExifButtons(QWidget* parent) {
    bt_ClearExif = TabButton(parent, "bt_ClearExif", QStringLiteral("Clear Exif"));
    bt_ClearExif->move(112, 40);
    bt_AssignExif = TabButton(parent, "bt_AssignExif", QStringLiteral("Save Changes"));
    bt_AssignExif->move(216, 40);
    cb_AddThumbnail = new QCheckBox(QStringLiteral("Add Thumbnail to Exif"), parent);
    cb_AddThumbnail->setObjectName(QStringLiteral("cb_AddThumbnail"));
    cb_AddThumbnail->setFont(CaptionFont(13));
    cb_AddThumbnail->setGeometry(112, 76, 200, 20);
    cb_AddThumbnail->setChecked(true);
}

void TMetadataEditingController::BuildIptcButtons(QWidget* parent) {
    bt_ClearIPTC = TabButton(parent, "bt_ClearIPTC", QStringLiteral("Clear IPTC"));
    bt_ClearIPTC->move(8, 9);
    SpeedButton14 = TabButton(parent, "SpeedButton14", QStringLiteral("Save Changes"));
    SpeedButton14->move(112, 9);
}

void TMetadataEditingController::ClearExif() {
    kn::ClearExif(MetadataCommandPartsOf(form_));
}

void TMetadataEditingController::SaveExifChanges() {
    kn::SaveExifChanges(MetadataCommandPartsOf(form_));
}

void TMetadataEditingController::ClearIptc() {
    kn::ClearIptc(MetadataCommandPartsOf(form_));
}

void TMetadataEditingController::SaveIptcChanges() {
    kn::SaveIptcChanges(MetadataCommandPartsOf(form_));
}

}  // namespace kn
