// The self-removal script that cannot be made: its lock goes again, and
// nothing of the attempt stays in the Windows folder or the environment.
#include "app/app.h"
#include "common/common.h"
#include "config/setup_state.h"
#include "file_information_seam.h"
#include "file_text.h"
#include "windows_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every name in the Windows folder that begins with DELSUP, sorted.
std::vector<std::string> delsupNames() {
    std::vector<std::string> found;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((windowsFolder() + "\\DELSUP*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do found.push_back(entry.cFileName);
    while (FindNextFileA(search, &entry));
    FindClose(search);
    std::sort(found.begin(), found.end());
    return found;
}

class SelfRemovalScript : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSetupState();
        // The script names the executable of the module it is handed; a
        // copy of a library stands in, so that a script started by mistake
        // deletes nothing of the tests.
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        standIn_ = std::string(temp) + "selfremoval-" + std::to_string(GetCurrentProcessId()) + ".dll";
        ASSERT_TRUE(CopyFileA(PLANTED_LIBRARY_PATH, standIn_.c_str(), FALSE));
        module_ = LoadLibraryA(standIn_.c_str());
        ASSERT_NE(nullptr, module_);
    }
    void TearDown() override {
        resetSetupState();
        if (module_ != NULL) FreeLibrary(module_);
    }
    std::string standIn_;
    HMODULE module_ = NULL;
};

// Wine gives every program an administrator's token, and as root no
// folder's mode stops a write, so the Windows folder always takes the
// script there. On Windows a standard user's write into it is refused (and
// the file may be held or refused otherwise): the seam refuses the script's
// rename into place as Windows does, access denied, for good.
TEST_F(SelfRemovalScript, AScriptThatCannotBeMadeReleasesItsLockAndLeavesNothing) {
    const std::string script = windowsFolder() + "\\DELSUP.BAT";
    const std::string lock = windowsFolder() + "\\DELSUP.LCK";
    for (bool earlierScript : {false, true}) {
        SCOPED_TRACE(earlierScript ? "a script of an earlier run there" : "no script there");
        if (earlierScript) writeFile(script, "rem an earlier run's\r\n");
        std::vector<std::string> before = delsupNames();

        FileInformationSeam seam;
        std::vector<std::string> renamedTo;
        seam.onSet = [&](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
            if (kind == FileRenameInfo) {
                renamedTo.push_back(renameTarget(information));
                if (renamedTo.back() == script) return refuse(ERROR_ACCESS_DENIED);
            }
            return SetFileInformationByHandle(file, kind, information, size);
        };
        writeSelfRemovalScript(module_);

        // The lock was taken before the script was tried.
        ASSERT_FALSE(renamedTo.empty());
        EXPECT_EQ(lock, renamedTo.front());
        EXPECT_EQ(script, renamedTo.back());
        // Released: gone, and no handle of the setup holds it any longer.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(lock.c_str()));
        HANDLE again = CreateFileA(lock.c_str(), GENERIC_WRITE | DELETE, 0, NULL, CREATE_NEW, 0, NULL);
        EXPECT_NE(INVALID_HANDLE_VALUE, again) << "the lock is still held: " << GetLastError();
        if (again != INVALID_HANDLE_VALUE) discardOpenFile(again);
        // The paths handed to a script's environment are withdrawn again:
        // a program this process starts later must not inherit them.
        for (const char* variable : {"DELSUPEXE", "DELSUPLCK", "DELSUPPIF", "DELSUPBAT", "DELSUPPING"})
            EXPECT_EQ(0u, GetEnvironmentVariableA(variable, NULL, 0)) << variable;
        // No fresh file of either, and an earlier script whole.
        EXPECT_EQ(before, delsupNames());
        if (earlierScript) {
            EXPECT_EQ("rem an earlier run's\r\n", readFile(script));
            DeleteFileA(script.c_str());
        }
    }
}

} // namespace
