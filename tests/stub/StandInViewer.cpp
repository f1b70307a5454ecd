// A viewer without windows for the stub's tests: it does what the viewer does with the folders
// the stub made (check the staging folder, read the notebook, delete the folder, remove itself
// at its end) and writes what happened as name=value lines into $KN_TEST_RECORD/viewer.txt.

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "notebook/FolderRoutines.h"
#include "notebook/NotebookExeNames.h"
#include "notebook/StubFolders.h"
#include "platform/base/Error.h"
#include "platform/base/Paths.h"
#include "viewer/SelfRemoval.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

int main() {
    const char* record = std::getenv("KN_TEST_RECORD");
    if (!record)
        return 2;
    std::ofstream out(kn::JoinPath(record, "viewer.txt"));
    const kn::SelfRemoval removal = kn::SelfRemoval::ForThisProcess();
    try {
        const std::string staging = kn::StubStagingFolder();
        struct stat st;
        const std::string kvt = kn::JoinPath(staging, kn::kPackedNotebookName);
        out << "staging=ok\n";
        out << "kvt=" << (stat(kvt.c_str(), &st) == 0 ? std::to_string(st.st_size) : "-") << "\n";
        kn::DeleteFolderTree(staging);
    } catch (const kn::Error& e) {
        out << "staging=" << e.what() << "\n";
    }
    const kn::ProgramFile self = kn::RunningProgramFile();
    out << "armed=" << removal.Armed() << "\n";
    out << "performed=" << removal.Perform() << "\n";
    out << "program-left=" << Exists(self.path) << "\n";
    out << "folder-left=" << Exists(kn::FolderOf(self.path)) << "\n";
    return out ? 0 : 3;
}
