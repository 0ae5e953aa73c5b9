#include "config/config.h"

#include "common/common.h"

#include <stdio.h>

void directorySize(const char* folder, uint64_t* total) {
    *total = 0;
    char pattern[kPathSize];
    if (!copyText(pattern, folder) || !joinPath(pattern, "*.*")) return;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern, &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // Skips "." and "..", and also every name that starts with a dot.
        if (entry.cFileName[0] == '.') continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            char child[kPathSize];
            uint64_t childTotal = 0;
            if (copyText(child, folder) && joinPath(child, entry.cFileName)) directorySize(child, &childTotal);
            *total += childTotal;
        } else {
            *total += ((uint64_t)entry.nFileSizeHigh << 32) | entry.nFileSizeLow;
        }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

// The size of a listed file. One that exists but cannot be opened counts by
// the size its directory entry reports.
static uint64_t listedFileSize(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER size;
        BOOL known = GetFileSizeEx(file, &size);
        CloseHandle(file);
        if (known) return (uint64_t)size.QuadPart;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
    return ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

static void showMissingItem(int typeIndex, const char* itemPath) {
    char message[kMessageSize];
    if (formatText(message, "SETUP.INI : InstallFiles%i : \"%s\" ファイルが見つかりません", typeIndex, itemPath))
        showSetupError(message);
}

bool measureInstallSizes() {
    SetupConfig& config = g_state.config;
    for (int t = 0; t < config.InstallSelects; ++t) {
        InstallType& type = config.installTypes[t];
        bool toMeasure = type.size == 0;
        if (type.multiDisc || type.items[0].path[0] == '\0') continue;
        for (int i = 0; i < kMaxInstallItems && type.items[i].path[0] != '\0'; ++i) {
            char source[kPathSize];
            DWORD attributes = INVALID_FILE_ATTRIBUTES;
            if (copyText(source, g_state.sourceRoot) && joinPath(source, type.items[i].path))
                attributes = GetFileAttributesA(source);
            // A path too long to compose cannot be on the disc either.
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                showMissingItem(t, type.items[i].path);
                return false;
            }
            if (!toMeasure) continue;
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                uint64_t folderTotal;
                directorySize(source, &folderTotal);
                type.size += folderTotal;
            } else {
                type.size += listedFileSize(source);
            }
        }
    }
    return true;
}
