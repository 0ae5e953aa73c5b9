#include "install/install.h"

#include "common/common.h"

#include <string.h>

// The leftover's files were made by an earlier run, so their identity is
// not known here as it is for this run's (made_items.cpp). Play.lnk goes
// only when it is a plain file of one name that reads as a shell link:
// not a folder, not a name that a hard link shares with another file, not
// some other file that Wine reached through a link planted there.
static bool readsAsShellLink(HANDLE file) {
    // The header's size, then the shell link's class id.
    static const BYTE kHeader[20] = {0x4C, 0x00, 0x00, 0x00, 0x01, 0x14, 0x02, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    BYTE header[sizeof kHeader] = {};
    DWORD read = 0;
    return ReadFile(file, header, sizeof header, &read, NULL) && read == sizeof header &&
           memcmp(header, kHeader, sizeof header) == 0;
}

static void discard(const char* path, bool folder) {
    HANDLE handle = CreateFileA(path, DELETE | FILE_READ_ATTRIBUTES | (folder ? 0 : GENERIC_READ),
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (handle == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION information;
    bool plain = GetFileInformationByHandle(handle, &information) &&
                 !(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                 ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder &&
                 (folder || (information.nNumberOfLinks == 1 && readsAsShellLink(handle)));
    // A folder that is not empty refuses the deletion and stays.
    FILE_DISPOSITION_INFO disposition = {TRUE};
    if (plain) SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(handle);
}

// Cuts the last component off a path: C:\a\b gives C:\a. False when
// there is no backslash left to cut at.
static bool cutLastComponent(char* path) {
    char* lastSeparator = NULL;
    for (char* p = path; *p != '\0'; p = CharNextA(p))
        if (*p == '\\') lastSeparator = p;
    if (lastSeparator == NULL) return false;
    *lastSeparator = '\0';
    return true;
}

void removeLeftoverPlayTask(const GUID& instanceId) {
    char folder[kPathSize];
    if (!composePlayTaskFolder(NULL, instanceId, folder)) return;
    char link[kPathSize];
    // With the fresh file that a run ended before its rename left beside
    // it, which would keep the folders.
    if (copyText(link, folder) && joinPath(link, "Play.lnk")) {
        discard(link, false);
        removeFreshFilesLeftBeside(link);
    }
    // The folder ends in "PlayTasks\0\": without its last backslash it
    // names the folder 0.
    folder[strlen(folder) - 1] = '\0';
    // PlayTasks\0, PlayTasks and the instance's own folder, each when it is
    // left empty; the folders above are Game Explorer's.
    for (int level = 0; level < 3; ++level) {
        discard(folder, true);
        if (!cutLastComponent(folder)) return;
    }
}
