// The platform's floor for an installation: a bare program that does only
// what the setup cannot leave out for one listed folder, with the same
// calls. It walks the folder with FindFirstFileA as the size measurement
// does, then hands it to SHFileOperationA with the setup's folder flags and
// clears the destination's attributes as the setup does after a copy.
//   bench_bare_install.exe [--no-walk] [--no-copy] SOURCE DESTINATION
// Prints the two parts' times; bench_install_copy.exe times the whole
// process from its start.
#include <windows.h>
#include <shellapi.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

static uint64_t walk(const std::string& folder) {
    uint64_t total = 0;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        if (entry.cFileName[0] == '.') continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            total += walk(folder + "\\" + entry.cFileName);
        else
            total += ((uint64_t)entry.nFileSizeHigh << 32) | entry.nFileSizeLow;
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return total;
}

static double millisecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * (double)(now.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
}

int main(int argc, char** argv) {
    bool doWalk = true, doCopy = true;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (strcmp(argv[first], "--no-walk") == 0) doWalk = false;
        else if (strcmp(argv[first], "--no-copy") == 0) doCopy = false;
    }
    if (argc - first != 2) {
        fprintf(stderr, "usage: %s [--no-walk] [--no-copy] SOURCE DESTINATION\n", argv[0]);
        return 2;
    }
    // Double-NUL terminated lists of one entry, as the shell wants them.
    std::string source = std::string(argv[first]) + '\0';
    std::string destination = std::string(argv[first + 1]) + '\0';

    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    uint64_t bytes = doWalk ? walk(argv[first]) : 0;
    double walkMs = millisecondsSince(start);

    QueryPerformanceCounter(&start);
    int result = 0;
    if (doCopy) {
        SHFILEOPSTRUCTA operation = {};
        operation.wFunc = FO_COPY;
        operation.pFrom = source.c_str();
        operation.pTo = destination.c_str();
        operation.fFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
        result = SHFileOperationA(&operation);
        if (operation.fAnyOperationsAborted) result = -1;
        SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    printf("bare_walk_ms %.1f\nbare_walk_bytes %llu\nbare_copy_ms %.1f\nbare_copy_result %d\n", walkMs,
           (unsigned long long)bytes, millisecondsSince(start), result);
    return result == 0 ? 0 : 1;
}
