#include "common/common.h"

bool executableFolderInBuffer(char* folder, size_t size) {
    char moduleName[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, moduleName, sizeof moduleName);
    if (length == 0 || length >= sizeof moduleName) return false;
    char* filePart = NULL;
    length = GetFullPathNameA(moduleName, (DWORD)size, folder, &filePart);
    if (length == 0 || length >= size) return false;
    // A trail byte can be 0x5C: find the last backslash by characters.
    char* cut = NULL;
    for (char* p = folder; *p != '\0'; p = CharNextA(p))
        if (*p == '\\') cut = p + 1;
    if (cut == NULL) return false;
    *cut = '\0';
    return true;
}
