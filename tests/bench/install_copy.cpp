// Times one complete installation through the real SETUP.EXE with /a.
// Run under tests/harness/wine-run.sh by scripts/bench-install-copy.sh,
// which times cp -r of the same disc in the same run and prints the ratio.
//   bench_install_copy.exe SETUP_EXE DISC_FOLDER COMPANY GAME_DIR
// DISC_FOLDER (a Windows path on the same file system as the prefix) is
// moved into drive D: for the run and moved back afterwards.
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

static std::string windowsPathOf(const char* unixPath) {
    std::string path = std::string("Z:") + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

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

static std::string installedPath(const char* company, const char* gameDir) {
    std::string subkey = std::string("Software\\") + company + "\\" + gameDir;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
    char path[MAX_PATH] = {};
    DWORD size = sizeof path - 1;
    LONG status = RegQueryValueExA(key, "InstPath", NULL, NULL, (BYTE*)path, &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? path : "";
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s SETUP_EXE DISC_FOLDER COMPANY GAME_DIR\n", argv[0]);
        return 2;
    }
    const char* work = getenv("SETUP_TEST_WORK");
    if (work == NULL) {
        fprintf(stderr, "SETUP_TEST_WORK is not set: run under wine-run.sh\n");
        return 2;
    }
    std::string drive = windowsPathOf(work) + "\\discs\\d";
    std::string disc = argv[2];
    RemoveDirectoryA(drive.c_str());
    if (!MoveFileA(disc.c_str(), drive.c_str())) {
        fprintf(stderr, "cannot move %s into drive D: (%lu)\n", disc.c_str(), GetLastError());
        return 2;
    }

    std::string commandLine = std::string("\"") + argv[1] + "\" /a";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    BOOL started = CreateProcessA(argv[1], &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process);
    DWORD exitCode = 0;
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        QueryPerformanceCounter(&end);
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    MoveFileA(drive.c_str(), disc.c_str());
    if (!started) {
        fprintf(stderr, "cannot start %s (%lu)\n", argv[1], GetLastError());
        return 2;
    }

    // Everything on the disc but SETUP.INI and the banner lies in DATA,
    // which the installation copies; compare what arrived.
    uint64_t files = 0, bytes = 0;
    std::string installDir = installedPath(argv[3], argv[4]);
    if (!installDir.empty()) countTree(installDir, &files, &bytes);
    uint64_t dataFiles = 0, dataBytes = 0;
    countTree(disc + "\\DATA", &dataFiles, &dataBytes);
    double milliseconds = 1000.0 * (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
    printf("setup_exit %lu\nsetup_files %llu of %llu\nsetup_bytes %llu of %llu\nsetup_ms %.1f\n", exitCode,
           (unsigned long long)files, (unsigned long long)dataFiles, (unsigned long long)bytes,
           (unsigned long long)dataBytes, milliseconds);
    return exitCode == 1 && files == dataFiles && bytes == dataBytes && dataFiles != 0 ? 0 : 1;
}
