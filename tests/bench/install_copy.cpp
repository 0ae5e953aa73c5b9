// Times complete installations through the real SETUP.EXE with /a against
// the platform's floor, bench_bare_install.exe, which issues the same
// FindFirstFileA walk and the same SHFileOperationA folder copy to the
// same destination from the same CD drive. Both run on a large disc and on
// a tiny one, interleaved round by round in one Wine prefix, so that the
// difference between the two discs leaves out what a run costs whatever
// the disc holds. Run under scripts/lib/wine-run.sh by
// scripts/bench-install-copy.sh.
//   bench_install_copy.exe SETUP_EXE BARE_EXE LARGE_DISC TINY_DISC COMPANY GAME_DIR ROUNDS
// Each disc folder (a Windows path on the same file system as the prefix)
// is moved into drive D: for its runs and moved back afterwards. Every
// disc holds the one listed folder DATA.
#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_support.h"

#include "install/install.h"

static void countTree(const std::string& folder, uint64_t* files, uint64_t* bytes) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            countTree(folder + "\\" + name, files, bytes);
        } else {
            ++*files;
            *bytes += ((uint64_t)entry.nFileSizeHigh << 32) | entry.nFileSizeLow;
        }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

static void deleteTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + "\\" + name;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                deleteTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

static std::string readValue(HKEY root, const std::string& subkey, const char* name) {
    HKEY key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
    char value[MAX_PATH] = {};
    DWORD size = sizeof value - 1;
    LONG status = RegQueryValueExA(key, name, NULL, NULL, (BYTE*)value, &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? value : "";
}

struct FolderWindowSearch {
    DWORD processId;
    bool found;
};

static BOOL CALLBACK findFolderWindow(HWND window, LPARAM search) {
    FolderWindowSearch* s = (FolderWindowSearch*)search;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == s->processId && IsWindowVisible(window)) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        s->found = true;
    }
    return TRUE;
}

// The setup leaves the Explorer window it opened on the Start-menu folder
// running. Each is waited for until its window shows and then closed, so
// that no Explorer still starting up takes time from the next run. An
// elevated setup has the desktop's shell start it: then it is an Explorer
// of the desktop's process (Wine's desktop window belongs to that process).
static void closeChildFolderWindows(DWORD parentId) {
    DWORD desktopId = 0;
    GetWindowThreadProcessId(GetDesktopWindow(), &desktopId);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        bool desktopsExplorer =
            desktopId != 0 && entry.th32ParentProcessID == desktopId && lstrcmpiA(entry.szExeFile, "explorer.exe") == 0;
        if (entry.th32ParentProcessID != parentId && !desktopsExplorer) continue;
        HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID);
        if (child == NULL) continue;
        // Bounded: a window that never shows is given up after 30 s.
        FolderWindowSearch search = {entry.th32ProcessID, false};
        for (int i = 0; i < 3000 && !search.found; ++i) {
            EnumWindows(findFolderWindow, (LPARAM)&search);
            if (!search.found) Sleep(10);
        }
        WaitForSingleObject(child, 30000);
        CloseHandle(child);
    }
    CloseHandle(snapshot);
}

// Starts the command line and waits for the process's end. Returns the
// milliseconds from just before the start to the end, or a negative
// figure when the program failed.
static double timeProcess(const std::string& program, std::string commandLine, DWORD expectedExit, DWORD* processId) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(program.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        fprintf(stderr, "cannot start %s (%lu)\n", program.c_str(), GetLastError());
        return -1;
    }
    *processId = process.dwProcessId;
    WaitForSingleObject(process.hProcess, INFINITE);
    QueryPerformanceCounter(&end);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (exitCode != expectedExit) {
        fprintf(stderr, "%s ended with %lu\n", commandLine.c_str(), exitCode);
        return -1;
    }
    return 1000.0 * (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
}

struct Bench {
    std::string setupExe, bareExe, company, gameDir, drive, destination, startMenuFolder, gameExplorerFolder;
};

// One run of either program on the disc in drive D:, checked against the
// disc's DATA and cleaned up afterwards, so that the next run starts from
// the same state. overEarlier: a reinstallation, over an earlier
// installation of the same disc laid out untimed by the bare program
// first; the bare program then copies the folder's contents into the
// existing destination, as the setup does.
static double runOnce(const Bench& bench, bool setup, const std::string& disc, bool overEarlier = false) {
    fflush(stdout);
    DWORD processId = 0;
    std::string bareCommand = "\"" + bench.bareExe + "\" D:\\DATA \"" + bench.destination + "\"";
    if (overEarlier && timeProcess(bench.bareExe, bareCommand, 0, &processId) < 0) return -1;
    if (overEarlier) bareCommand = "\"" + bench.bareExe + "\" --into-existing D:\\DATA \"" + bench.destination + "\"";
    double ms = setup ? timeProcess(bench.setupExe, "\"" + bench.setupExe + "\" /a", 1, &processId)
                      : timeProcess(bench.bareExe, bareCommand, 0, &processId);
    if (setup && processId != 0) closeChildFolderWindows(processId);
    uint64_t files = 0, bytes = 0, dataFiles = 0, dataBytes = 0;
    countTree(bench.destination, &files, &bytes);
    countTree(disc + "\\DATA", &dataFiles, &dataBytes);
    if (ms >= 0 && (files != dataFiles || bytes != dataBytes || dataFiles == 0)) {
        fprintf(stderr, "%s copied %llu files of %llu, %llu bytes of %llu\n", setup ? "SETUP.EXE" : "bare program",
                (unsigned long long)files, (unsigned long long)dataFiles, (unsigned long long)bytes,
                (unsigned long long)dataBytes);
        ms = -1;
    }
    deleteTree(bench.destination);
    RemoveDirectoryA(bench.destination.substr(0, bench.destination.rfind('\\')).c_str());
    if (setup) {
        // Every run registers the game anew: a game already registered
        // would send the next run down the lookup path instead.
        GUID instanceId = {};
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, ("Software\\" + bench.company + "\\" + bench.gameDir).c_str(), 0, KEY_READ,
                          &key) == ERROR_SUCCESS) {
            DWORD size = sizeof instanceId;
            RegQueryValueExA(key, "GUIDGameExplorerInstall", NULL, NULL, (BYTE*)&instanceId, &size);
            RegCloseKey(key);
        }
        if (FAILED(removeGameFromExplorer(instanceId))) {
            fprintf(stderr, "the setup left no Game Explorer registration to remove\n");
            ms = -1;
        }
        deleteTree(bench.gameExplorerFolder);
        RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\" + bench.company).c_str());
        RegDeleteTreeA(HKEY_LOCAL_MACHINE,
                       ("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + bench.gameDir).c_str());
        RemoveDirectoryA(bench.startMenuFolder.c_str());
    }
    return ms;
}

int main(int argc, char** argv) {
    if (argc != 8) {
        fprintf(stderr, "usage: %s SETUP_EXE BARE_EXE LARGE_DISC TINY_DISC COMPANY GAME_DIR ROUNDS\n", argv[0]);
        return 2;
    }
    const char* work = getenv("SETUP_TEST_WORK");
    if (work == NULL) {
        fprintf(stderr, "SETUP_TEST_WORK is not set: run under wine-run.sh\n");
        return 2;
    }
    Bench bench;
    bench.setupExe = argv[1];
    bench.bareExe = argv[2];
    bench.company = argv[5];
    bench.gameDir = argv[6];
    bench.drive = windowsPathOf(work) + "\\discs\\d";
    // The setup's default destination, which the bare program copies to as well.
    bench.destination =
        readValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir") + "\\" +
        bench.company + "\\" + bench.gameDir;
    bench.startMenuFolder =
        readValue(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                  "Programs") +
        "\\" + bench.gameDir;
    // Where the setup puts the Play tasks.
    char localAppData[MAX_PATH] = {};
    SHGetSpecialFolderPathA(NULL, localAppData, CSIDL_LOCAL_APPDATA, FALSE);
    bench.gameExplorerFolder = std::string(localAppData) + "\\Microsoft\\Windows\\GameExplorer";
    int rounds = atoi(argv[7]);
    if (rounds < 1) rounds = 1;

    const char* discs[2] = {argv[4], argv[3]};
    const char* discNames[2] = {"tiny", "large"};
    std::vector<double> times[2][2];       // [disc][setup]
    std::vector<double> reinstallTimes[2]; // [setup], large disc over an earlier installation
    // A warm-up round comes first and is not counted: the first runs in a
    // fresh prefix pay for what Wine sets up once.
    for (int round = -1; round < rounds; ++round) {
        for (int d = 0; d < 2; ++d) {
            RemoveDirectoryA(bench.drive.c_str());
            if (!MoveFileA(discs[d], bench.drive.c_str())) {
                fprintf(stderr, "cannot move %s into drive D: (%lu)\n", discs[d], GetLastError());
                return 2;
            }
            // The first copy after a disc has been put into the drive runs
            // slower, whichever program makes it (by a fifth to a half
            // here): the floor's untimed run takes that place.
            if (runOnce(bench, false, bench.drive) < 0) return 1;
            // Ours first in even rounds, the floor first in odd ones.
            double ms[2];
            for (int k = 0; k < 2; ++k) {
                bool setup = (k == 0) == (round % 2 != 1);
                ms[setup] = runOnce(bench, setup, bench.drive);
            }
            // The large disc again over an earlier installation of it,
            // in the same order.
            double over[2] = {0, 0};
            for (int k = 0; d == 1 && k < 2; ++k) {
                bool setup = (k == 0) == (round % 2 != 1);
                over[setup] = runOnce(bench, setup, bench.drive, true);
            }
            MoveFileA(bench.drive.c_str(), discs[d]);
            if (ms[0] < 0 || ms[1] < 0 || over[0] < 0 || over[1] < 0) return 1;
            printf("%s %d, %s disc: SETUP.EXE /a %.0f ms, bare walk and copy %.0f ms\n",
                   round < 0 ? "warm-up" : "round", round + 1, discNames[d], ms[1], ms[0]);
            if (d == 1)
                printf(
                    "%s %d, large disc over an earlier installation: SETUP.EXE /a %.0f ms, bare walk and copy %.0f ms\n",
                    round < 0 ? "warm-up" : "round", round + 1, over[1], over[0]);
            if (round >= 0 && d == 1)
                for (int k = 0; k < 2; ++k) reinstallTimes[k].push_back(over[k]);
            if (round < 0) continue;
            times[d][0].push_back(ms[0]);
            times[d][1].push_back(ms[1]);
        }
    }

    // Ratios within each round as well: the machine's load drifts between
    // rounds, and both programs of a round saw about the same load.
    std::vector<double> increments[2], pairedRatios;
    for (int i = 0; i < rounds; ++i) {
        for (int s = 0; s < 2; ++s) increments[s].push_back(times[1][s][i] - times[0][s][i]);
        pairedRatios.push_back(times[1][1][i] / times[1][0][i]);
    }
    printMillisecondSeries("SETUP.EXE /a, large disc:      ", times[1][1]);
    printMillisecondSeries("bare walk and copy, large disc:", times[1][0]);
    printMillisecondSeries("SETUP.EXE /a, tiny disc:       ", times[0][1]);
    printMillisecondSeries("bare walk and copy, tiny disc: ", times[0][0]);
    printMillisecondSeries("SETUP.EXE /a, large - tiny:    ", increments[1]);
    printMillisecondSeries("bare, large - tiny:            ", increments[0]);
    printMillisecondSeries("SETUP.EXE /a, reinstallation:  ", reinstallTimes[1]);
    printMillisecondSeries("bare, reinstallation:          ", reinstallTimes[0]);
    printf("setup_ms %.0f\nfloor_ms %.0f\n", median(times[1][1]), median(times[1][0]));
    std::vector<double> reinstallRatios;
    for (int i = 0; i < rounds; ++i) reinstallRatios.push_back(reinstallTimes[1][i] / reinstallTimes[0][i]);
    printf("ratio SETUP.EXE / bare, reinstallation over the large disc's earlier installation: %.2f "
           "(within rounds median %.2f, range %.2f to %.2f)\n",
           median(reinstallTimes[1]) / median(reinstallTimes[0]), median(reinstallRatios),
           *std::min_element(reinstallRatios.begin(), reinstallRatios.end()),
           *std::max_element(reinstallRatios.begin(), reinstallRatios.end()));
    printf("ratio SETUP.EXE / bare, whole run on the large disc: %.2f\n", median(times[1][1]) / median(times[1][0]));
    printf("ratio SETUP.EXE / bare, large disc beyond the tiny one: %.2f\n",
           median(increments[1]) / median(increments[0]));
    double logSum = 0;
    for (double ratio : pairedRatios) logSum += log(ratio);
    printf(
        "ratio SETUP.EXE / bare within each round, large disc: geometric mean %.2f, median %.2f (range %.2f to %.2f)\n",
        exp(logSum / (double)pairedRatios.size()), median(pairedRatios),
        *std::min_element(pairedRatios.begin(), pairedRatios.end()),
        *std::max_element(pairedRatios.begin(), pairedRatios.end()));
    return 0;
}
