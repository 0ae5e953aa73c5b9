// Times the start-up of the real SETUP.EXE until its wizard is visible,
// against the same program started with a bad option, which shows its
// command-line error box before it looks for a disc: both pay for the
// process, the libraries and a first window, so the difference is what the
// run does before the wizard (the disc search, SETUP.INI, the checks, the
// size measurement, the dialog and its banner). The two alternate round by
// round in one Wine prefix. Run under scripts/lib/wine-run.sh by
// scripts/bench-install-startup.sh.
//   bench_install_startup.exe SETUP_EXE DISC_FOLDER ROUNDS
// DISC_FOLDER (a Windows path on the same file system as the prefix) is
// moved into drive D: for the run and moved back afterwards.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_support.h"

#include "resource_ids.h"

struct WindowSearch {
    DWORD processId;
    int childId; // a control that tells the wanted dialog from any other
    HWND found;
};

static BOOL CALLBACK findDialog(HWND window, LPARAM parameter) {
    WindowSearch* search = (WindowSearch*)parameter;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner == search->processId && lstrcmpA(className, "#32770") == 0 && IsWindowVisible(window) &&
        GetDlgItem(window, search->childId) != NULL) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Milliseconds from just before the start until a visible dialog of the
// process holds the control childId; negative when none shows within 60 s.
// The process is ended afterwards either way.
static double timeUntilVisible(const std::string& program, const std::string& arguments, int childId) {
    std::string commandLine = "\"" + program + "\"" + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(program.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        fprintf(stderr, "cannot start %s (%lu)\n", program.c_str(), GetLastError());
        return -1;
    }
    WindowSearch search = {process.dwProcessId, childId, NULL};
    double ms = -1;
    for (;;) {
        EnumWindows(findDialog, (LPARAM)&search);
        QueryPerformanceCounter(&now);
        double elapsed = 1000.0 * (double)(now.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
        if (search.found != NULL) {
            ms = elapsed;
            break;
        }
        if (elapsed > 60000 || WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    if (ms < 0) fprintf(stderr, "%s showed no such window\n", commandLine.c_str());
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ms;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s SETUP_EXE DISC_FOLDER ROUNDS\n", argv[0]);
        return 2;
    }
    const char* work = getenv("SETUP_TEST_WORK");
    if (work == NULL) {
        fprintf(stderr, "SETUP_TEST_WORK is not set: run under wine-run.sh\n");
        return 2;
    }
    std::string setupExe = argv[1];
    std::string disc = argv[2];
    std::string drive = windowsPathOf(work) + "\\discs\\d";
    int rounds = atoi(argv[3]);
    if (rounds < 1) rounds = 1;
    RemoveDirectoryA(drive.c_str());
    if (!MoveFileA(disc.c_str(), drive.c_str())) {
        fprintf(stderr, "cannot move %s into drive D: (%lu)\n", disc.c_str(), GetLastError());
        return 2;
    }

    // The wizard is the dialog with the information text; a message box
    // holds its text in the static control 0xFFFF.
    std::vector<double> wizard, errorBox, ratios;
    bool failed = false;
    for (int round = 0; round < rounds && !failed; ++round) {
        double ms[2];
        for (int k = 0; k < 2; ++k) {
            bool ours = (k == 0) == (round % 2 == 0);
            ms[ours] = ours ? timeUntilVisible(setupExe, "", IDC_INFO) : timeUntilVisible(setupExe, " /x", 0xFFFF);
        }
        if (ms[0] < 0 || ms[1] < 0) {
            failed = true;
            break;
        }
        wizard.push_back(ms[1]);
        errorBox.push_back(ms[0]);
        ratios.push_back(ms[1] / ms[0]);
        printf("round %d: wizard visible after %.0f ms, command-line error box after %.0f ms\n", round + 1, ms[1],
               ms[0]);
    }
    MoveFileA(drive.c_str(), disc.c_str());
    if (failed) return 1;
    printMillisecondSeries("wizard visible:         ", wizard);
    printMillisecondSeries("command-line error box: ", errorBox);
    printf("ratio wizard / error box: %.2f\n", median(wizard) / median(errorBox));
    printf("ratio within each round: median %.2f (range %.2f to %.2f)\n", median(ratios),
           *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
