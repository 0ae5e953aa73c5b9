// The platform's floor for an installation: a bare program that does only
// what the setup cannot leave out for one listed folder, with the same
// calls. It walks the folder with FindFirstFileA as the size measurement
// does, then hands it to SHFileOperationA with the setup's folder flags and
// clears the destination's attributes as the setup does after a copy.
//   bench_bare_install.exe [--no-walk] [--no-copy] [--into-existing] SOURCE DESTINATION
// --into-existing copies SOURCE\* into a DESTINATION that exists, as the
// setup copies a first folder item over an earlier installation.
// Prints the two parts' times; bench_install_copy.exe times the whole
// process from its start.
#include <windows.h>
#include <shellapi.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "bench_support.h"

int main(int argc, char** argv) {
    bool doWalk = true, doCopy = true, intoExisting = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (strcmp(argv[first], "--no-walk") == 0)
            doWalk = false;
        else if (strcmp(argv[first], "--no-copy") == 0)
            doCopy = false;
        else if (strcmp(argv[first], "--into-existing") == 0)
            intoExisting = true;
    }
    if (argc - first != 2) {
        fprintf(stderr, "usage: %s [--no-walk] [--no-copy] [--into-existing] SOURCE DESTINATION\n", argv[0]);
        return 2;
    }
    // Double-NUL terminated lists of one entry, as the shell wants them.
    std::string source = std::string(argv[first]) + (intoExisting ? "\\*" : "") + '\0';
    std::string destination = std::string(argv[first + 1]) + '\0';

    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    uint64_t bytes = doWalk ? bareWalk(argv[first]) : 0;
    double walkMs = 1000.0 * secondsSince(start);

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
           (unsigned long long)bytes, 1000.0 * secondsSince(start), result);
    return result == 0 ? 0 : 1;
}
