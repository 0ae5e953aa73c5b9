// Times measureInstallSizes over one listed folder (the whole tree goes
// through directorySize) against the platform's floor, a bare recursive
// FindFirstFileA walk of the same tree, alternating round by round in one
// process. Not a test: scripts/bench-install-sizes.sh runs it next to
// du -sb on the same tree and prints the ratios.
//   bench_install_sizes_bench.exe FOLDER [ROUNDS]
// FOLDER is a Windows path (Z:\... for a unix folder). Prints the best and
// the median round of each.
#include "common/common.h"
#include "config/config.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_support.h"

// The floor: the same enumeration with nothing of the setup's around it.
static void printSeries(const char* name, std::vector<double> seconds, uint64_t bytes) {
    std::sort(seconds.begin(), seconds.end());
    printf("%s best_seconds=%.6f median_seconds=%.6f worst_seconds=%.6f bytes=%llu rounds=%d\n", name, seconds.front(),
           seconds[seconds.size() / 2], seconds.back(), (unsigned long long)bytes, (int)seconds.size());
}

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

    std::vector<double> ours, floor;
    uint64_t bytes = 0, bareBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        // Ours first in even rounds, the floor first in odd ones.
        for (int k = 0; k < 2; ++k) {
            LARGE_INTEGER start;
            if ((k == 0) == (round % 2 == 0)) {
                resetSetupState();
                *last = '\0';
                copyText(g_state.sourceRoot, folder);
                *last = '\\';
                copyText(g_state.config.installTypes[0].items[0].path, last + 1);
                g_state.config.InstallSelects = 1;
                QueryPerformanceCounter(&start);
                bool measured = measureInstallSizes(g_state.config, g_state.sourceRoot);
                ours.push_back(secondsSince(start));
                if (!measured) return 1;
                bytes = g_state.config.installTypes[0].size;
            } else {
                QueryPerformanceCounter(&start);
                bareBytes = bareWalk(folder);
                floor.push_back(secondsSince(start));
            }
        }
    }
    printSeries("measureInstallSizes", ours, bytes);
    printSeries("bare_walk", floor, bareBytes);
    return 0;
}
