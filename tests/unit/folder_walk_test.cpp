// The one walk of a folder tree: entries at the bound of a path.
#include "common/folder_walk.h"

#include "folder_deletion.h"
#include "windows_paths.h"

#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <string>

namespace {

struct Seen {
    std::map<std::string, std::string> paths; // name -> the path the walk gave, "" for none
    std::map<std::string, size_t> relative;
};

WalkStep note(const WalkEntry& entry, void* context) {
    Seen& seen = *(Seen*)context;
    seen.paths[entry.found.cFileName] = entry.path != NULL ? entry.path : "";
    seen.relative[entry.found.cFileName] = entry.relativeLength;
    return kWalkOn;
}

// A folder whose path leaves room for names of the lengths asked for.
std::string folderOfLength(size_t length) {
    std::string folder = temporaryFolder() + "walk-" + std::to_string(GetCurrentProcessId());
    if (folder.size() + 1 < length) folder += "\\" + std::string(length - folder.size() - 1, 'F');
    return folder;
}

// A path of 258 bytes is the longest the setup's buffers hold with their
// two closing zeros; one of 259 is handed on without a path (the copy then
// refuses it), and nothing is written past the buffer.
TEST(FolderWalk, GivesAPathUpToTheBoundOfTheSetupsBuffersAndNoneBeyond) {
    const std::string folder = folderOfLength(240);
    ASSERT_EQ(240u, folder.size());
    ASSERT_TRUE(CreateDirectoryA(folder.substr(0, folder.rfind('\\')).c_str(), NULL) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL) || GetLastError() == ERROR_ALREADY_EXISTS);
    // folder\ then the name: 241 + 17 = 258, and 241 + 18 = 259.
    const std::string fits(17, 'A'), tooLong(18, 'B');
    for (const std::string& name : {fits, tooLong}) {
        HANDLE file = CreateFileA((folder + "\\" + name).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, file) << name.size();
        CloseHandle(file);
    }

    Seen seen;
    FolderWalk walk = {note, &seen, "*", NULL, NULL, false};
    EXPECT_TRUE(walkFolderTree(folder.c_str(), walk));
    EXPECT_EQ(folder + "\\" + fits, seen.paths[fits]);
    EXPECT_EQ("", seen.paths[tooLong]);
    EXPECT_EQ(fits.size(), seen.relative[fits]);
    EXPECT_EQ(tooLong.size(), seen.relative[tooLong]);
    deleteTree(temporaryFolder() + "walk-" + std::to_string(GetCurrentProcessId()));
}

} // namespace
