// Times measureInstallSizes over one listed folder (the whole tree goes
// through directorySize). Not a test: scripts/bench-install-sizes.sh runs it
// next to du -sb on the same tree and prints the ratio.
//   bench_install_sizes_bench.exe FOLDER [ROUNDS]
// FOLDER is a Windows path (Z:\... for a unix folder). Prints the best round.
#include "common/common.h"
#include "config/config.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s FOLDER [ROUNDS]\n", argv[0]);
        return 2;
    }
    int rounds = argc > 2 ? atoi(argv[2]) : 5;
    if (rounds < 1) rounds = 1;

    // The folder is split into a root that plays the disc and one listed item.
    char folder[kPathSize];
    if (!copyText(folder, argv[1])) return 2;
    size_t length = strlen(folder);
    while (length > 3 && folder[length - 1] == '\\') folder[--length] = '\0';
    char* last = strrchr(folder, '\\');
    DWORD attributes = GetFileAttributesA(folder);
    if (last == NULL || last[1] == '\0' || attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        fprintf(stderr, "FOLDER must name a folder below a root\n");
        return 2;
    }

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    double best = 0;
    uint64_t bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        resetSetupState();
        *last = '\0';
        copyText(g_state.sourceRoot, folder);
        *last = '\\';
        copyText(g_state.config.installTypes[0].items[0].path, last + 1);
        g_state.config.InstallSelects = 1;

        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        bool measured = measureInstallSizes();
        QueryPerformanceCounter(&end);
        if (!measured) return 1;
        double seconds = (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
        if (round == 0 || seconds < best) best = seconds;
        bytes = g_state.config.installTypes[0].size;
    }
    printf("measureInstallSizes best_seconds=%.6f bytes=%llu rounds=%d\n", best, (unsigned long long)bytes, rounds);
    return 0;
}
