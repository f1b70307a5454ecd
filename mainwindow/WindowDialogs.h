#pragma once

namespace kn {

class TAboutBox;
class TDirectoryDialogForm;
class TInfoForm;
class TOpenSaveGeneralForm;
class TPrintForm;
class TSaveDialogForm;

// The windows the main window's commands show, made by the program and set once before the
// window is used. A program without one of them leaves it null, and the command that would show
// it does nothing.
struct TWindowDialogs {
    TInfoForm* InfoForm = nullptr;
    TSaveDialogForm* SaveDialogForm = nullptr;
    TOpenSaveGeneralForm* OpenSaveGeneralForm = nullptr;
    TPrintForm* PrintForm = nullptr;
    TAboutBox* AboutBox = nullptr;
    TDirectoryDialogForm* DirectoryDialogForm = nullptr;
};

}  // namespace kn
