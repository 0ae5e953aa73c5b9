#include "install/install.h"

#include "common/common.h"

#include <string.h>

// The shortcuts, the Play task and the folders around them lie where every
// program of the user may write. A name is removed again only while it
// still leads to the very file or folder this run made there: Wine follows
// a unix symbolic link on every deletion (DeleteFileA, RemoveDirectoryA,
// a deletion through a handle), so a link planted at the name meanwhile
// would cost the file or folder it leads to. Through the handle the name
// is deleted as it stood when it was opened, never a link put there after.
static HANDLE openAsItStands(const char* path, DWORD access) {
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, NULL);
}

bool recordMadeItem(const char* path) {
    if (g_state.madeItemCount >= kMaxMadeItems) return false;
    MadeItem& item = g_state.madeItems[g_state.madeItemCount];
    if (!copyText(item.path, path)) return false;
    HANDLE handle = openAsItStands(path, FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    bool known = GetFileInformationByHandle(handle, &information) != FALSE;
    CloseHandle(handle);
    if (!known) return false;
    item.volume = information.dwVolumeSerialNumber;
    item.indexHigh = information.nFileIndexHigh;
    item.indexLow = information.nFileIndexLow;
    item.removed = false;
    ++g_state.madeItemCount;
    return true;
}

int makeRecordedDirectoryTree(const char* path) {
    // The folders of the path that are missing now, from the top down: the
    // ones the tree makes. Eight deep covers every tree the setup makes.
    enum { kMaxDepth = 8 };
    char missing[kMaxDepth][kPathSize];
    int missingCount = 0;
    const char* scan = path;
    if (path[0] != '\0' && path[1] == ':' && path[2] == '\\') scan = path + 3;
    while (*scan != '\0' && missingCount < kMaxDepth) {
        while (*scan != '\0' && *scan != '\\') scan = CharNextA(scan);
        size_t length = (size_t)(scan - path);
        if (length > 0 && length < kPathSize) {
            char prefix[kPathSize];
            memcpy(prefix, path, length);
            prefix[length] = '\0';
            if (GetFileAttributesA(prefix) == INVALID_FILE_ATTRIBUTES) copyText(missing[missingCount++], prefix);
        }
        if (*scan == '\\') ++scan;
    }
    int result = makeDirectoryTree(path);
    for (int i = 0; i < missingCount; ++i)
        if (GetFileAttributesA(missing[i]) != INVALID_FILE_ATTRIBUTES) recordMadeItem(missing[i]);
    return result;
}

// True when the item is gone afterwards, by this removal or before it.
// A folder is removed only when it is empty.
static bool removeMadeItem(const MadeItem& item) {
    HANDLE handle = openAsItStands(item.path, DELETE | FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    BY_HANDLE_FILE_INFORMATION information;
    bool same = GetFileInformationByHandle(handle, &information) && information.dwVolumeSerialNumber == item.volume &&
                information.nFileIndexHigh == item.indexHigh && information.nFileIndexLow == item.indexLow;
    FILE_DISPOSITION_INFO disposition = {TRUE};
    bool removed = same && SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(handle);
    // Another file at the name is not this run's: it stays, and the item
    // counts as gone.
    return removed || !same;
}

void removeMadeItems() {
    // The last made first: files before the folders that hold them.
    for (int i = g_state.madeItemCount - 1; i >= 0; --i) {
        MadeItem& item = g_state.madeItems[i];
        if (!item.removed) item.removed = removeMadeItem(item);
    }
}
