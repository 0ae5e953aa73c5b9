#include "common/folder_names.h"

#include <windows.h>
#include <string.h>

namespace {

const char* const kDeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                    "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                    "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

bool isForbidden(unsigned char c) {
    return c < 0x20 || strchr("<>:\"|?*/", c) != NULL;
}

// Windows takes CON, "con.txt", "CON." and "CON " alike for the device:
// what comes before the first dot, with trailing blanks dropped.
const char* deviceNamed(const char* part, size_t length) {
    size_t base = 0;
    while (base < length && part[base] != '.') ++base;
    while (base > 0 && part[base - 1] == ' ') --base;
    for (const char* device : kDeviceNames) {
        size_t deviceLength = strlen(device);
        if (base != deviceLength) continue;
        bool same = true;
        for (size_t i = 0; i < base && same; ++i) {
            char c = part[i];
            if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
            same = c == device[i];
        }
        if (same) return device;
    }
    return NULL;
}

} // namespace

FolderNameCheck checkFolderName(const char* name) {
    FolderNameCheck result = {kFolderNameFits, 0, NULL};
    const char* part = name;
    // Stepped character by character: the trail byte of a double-byte
    // character may be 0x5C or fall in the range of the forbidden bytes.
    for (const char* p = name;; p = CharNextA(p)) {
        unsigned char c = (unsigned char)*p;
        if (c == '\0' || c == '\\') {
            size_t length = (size_t)(p - part);
            // No folder is named "", "." or "..": joined below the
            // destination, such a part puts the game elsewhere (".." climbs
            // out of it, into a folder such as the Windows folder).
            if (length == 0 || (length == 1 && part[0] == '.') || (length == 2 && part[0] == '.' && part[1] == '.'))
                return {kFolderNameLeaves, 0, NULL};
            const char* device = deviceNamed(part, length);
            if (device != NULL) return {kFolderNameDevice, 0, device};
            // Windows drops a last dot or blank from the name it makes, so
            // the folder would not be named as the records that name it.
            if (part[length - 1] == '.' || part[length - 1] == ' ') return {kFolderNameTrailing, 0, NULL};
            if (c == '\0') break;
            part = p + 1;
            continue;
        }
        if (!IsDBCSLeadByte(c) && isForbidden(c)) return {kFolderNameCharacter, (char)c, NULL};
    }
    return result;
}
