// Pieces the benchmark programs share: the bare folder walk that is the
// floor of the size measurement and of an installation, the timer, and the
// median of a series of rounds.
#pragma once

#include "windows_paths.h"

#include <windows.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

// The bytes of every file below folder, by a plain recursive
// FindFirstFileA walk: what the platform costs for a listing and nothing more.
inline uint64_t bareWalk(const std::string& folder) {
    uint64_t total = 0;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        if (entry.cFileName[0] == '.') continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            total += bareWalk(folder + "\\" + entry.cFileName);
        else
            total += ((uint64_t)entry.nFileSizeHigh << 32) | entry.nFileSizeLow;
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return total;
}

inline double secondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return (double)(now.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One line: the median of the rounds in milliseconds and their range.
inline void printMillisecondSeries(const char* name, const std::vector<double>& values) {
    printf("%s median %.0f ms (range %.0f to %.0f)\n", name, median(values),
           *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
}
