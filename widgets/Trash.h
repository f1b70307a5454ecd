#pragma once

#include <QString>

namespace kn {

// Asks the user whether a file may go to the trash. The GUI asks in a message box; tests install
// their own answer.
class ITrashConfirmation {
public:
    virtual ~ITrashConfirmation() = default;
    virtual bool ConfirmTrash(const QString& path) = 0;
};

// Installs a confirmation for the lifetime of the object, then puts the previous one back.
class ScopedTrashConfirmation {
public:
    explicit ScopedTrashConfirmation(ITrashConfirmation& confirmation);
    ~ScopedTrashConfirmation();
    ScopedTrashConfirmation(const ScopedTrashConfirmation&) = delete;
    ScopedTrashConfirmation& operator=(const ScopedTrashConfirmation&) = delete;

private:
    ITrashConfirmation* previous_;
};

// Moves one file to the user's trash after asking the confirmation. Returns true when the file is
// in the trash; false when the user declined or the move failed, which is reported through the
// error reporter with the file's path and the reason. Folders are refused.
bool MoveFileToTrash(const QString& path);

}  // namespace kn
