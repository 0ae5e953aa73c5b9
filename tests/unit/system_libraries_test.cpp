#include "app/app.h"
#include "common/seams.h"
#include "config/setup_state.h"
#include "windows_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string moduleFolder(HMODULE module) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, sizeof path);
    std::string text = path;
    return text.substr(0, text.rfind('\\'));
}

TEST(SystemLibraries, TheTimerComesFromTheSystemFolder) {
    HMODULE winmm = loadSystemLibrary("winmm.dll");
    ASSERT_NE(nullptr, winmm);
    EXPECT_EQ(0, lstrcmpiA(systemFolder().c_str(), moduleFolder(winmm).c_str())) << moduleFolder(winmm);
    EXPECT_NE(nullptr, (void*)GetProcAddress(winmm, "timeGetTime"));
    FreeLibrary(winmm);
    EXPECT_EQ(nullptr, loadSystemLibrary("no-such-library.dll"));
    // Two readings a little apart: the count runs.
    DWORD first = readSystemTimer();
    Sleep(50);
    EXPECT_GE(readSystemTimer() - first, 40u);
}

std::vector<std::string> g_asked;
std::string g_loadable; // the one path that loads, as winmm.dll stands in

HMODULE WINAPI recordLoad(LPCSTR path) {
    g_asked.push_back(path);
    return g_loadable == path ? LoadLibraryA((systemFolder() + "\\winmm.dll").c_str()) : NULL;
}

// dsetup.dll runs with administrator rights: it is asked for by its full
// path beside the setup, then in the system folder, never by its bare name
// (which the loader would look for elsewhere too where the search cannot be
// restricted). Wine has no such library and its restricted search hides a
// bare name, so the test reads the paths asked for.
TEST(DirectXLibraryLoad, AsksForTheFullPathBesideTheSetupThenTheSystemFolderOnly) {
    std::string beside = moduleFolder(NULL) + "\\dsetup.dll";
    std::string system = systemFolder() + "\\dsetup.dll";
    struct Case {
        const char* name;
        std::string loadable;
        std::vector<std::string> asked;
    } cases[] = {
        {"none loads", "", {beside, system}},
        {"the one beside the setup loads", beside, {beside}},
        {"the system's loads", system, {beside, system}},
    };
    char root[] = "C:\\dist\\directx";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetSetupState();
        g_asked.clear();
        g_loadable = c.loadable;
        g_seams.loadLibrary = recordLoad;
        // What loads here has no DirectXSetupA: the result is that of a
        // missing library.
        EXPECT_EQ(DSETUPERR_UNKNOWNOS, runDirectXSetup(NULL, root, 0));
        g_seams.loadLibrary = NULL;
        EXPECT_EQ(c.asked, g_asked);
    }
}

// A library planted in the current folder and one next to the program are
// found by name until the search is restricted, and no longer afterwards.
// This changes the process's search for good, so it has a suite (a process) of its own.
TEST(LibrarySearchRestriction, LibrariesNextToTheProgramOrInTheCurrentFolderAreNotFound) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + "planted-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), NULL);
    std::string inCurrentFolder = "planted-here.dll";
    ASSERT_TRUE(
        CopyFileA(windowsPathOf(PLANTED_LIBRARY_PATH).c_str(), (folder + "\\" + inCurrentFolder).c_str(), FALSE));
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof previous, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    // The built library lies next to this test program.
    std::string nextToProgram = "page_pacer.dll";

    for (const std::string& name : {inCurrentFolder, nextToProgram}) {
        HMODULE planted = LoadLibraryA(name.c_str());
        EXPECT_NE(nullptr, planted) << name << " is not found even without the restriction";
        if (planted != NULL) FreeLibrary(planted);
    }
    restrictLibrarySearch();
    for (const std::string& name : {inCurrentFolder, nextToProgram}) {
        HMODULE planted = LoadLibraryA(name.c_str());
        EXPECT_EQ(nullptr, planted) << name;
        if (planted != NULL) FreeLibrary(planted);
    }
    HMODULE winmm = loadSystemLibrary("winmm.dll");
    EXPECT_NE(nullptr, winmm);
    if (winmm != NULL) FreeLibrary(winmm);

    SetCurrentDirectoryA(previous);
    DeleteFileA((folder + "\\" + inCurrentFolder).c_str());
    RemoveDirectoryA(folder.c_str());
}

} // namespace
