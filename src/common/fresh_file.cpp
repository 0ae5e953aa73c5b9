#include "common/common.h"
#include "config/setup_state.h"

enum : unsigned {
    // Names taken already (a crash between the two steps below, or names
    // planted to block the write) are passed over; this many in a row end
    // the attempt.
    kFreshNameTries = 64,
};

// Puts the open file at path in place of whatever name stands there. A
// rename replaces the name itself: a symbolic link or a hard link there
// goes, and the file it led to is not touched.
static bool moveOpenFileTo(HANDLE file, const char* path) {
    struct {
        FILE_RENAME_INFO info;
        WCHAR rest[kPathSize];
    } rename = {};
    int units = MultiByteToWideChar(CP_ACP, 0, path, -1, rename.info.FileName, kPathSize);
    if (units <= 1) return false;
    rename.info.ReplaceIfExists = TRUE;
    rename.info.FileNameLength = (DWORD)(units - 1) * sizeof(WCHAR);
    return SetFileInformationByHandle(file, FileRenameInfo, &rename, sizeof rename) != FALSE;
}

HANDLE createFreshFileBeside(const char* path, char* fresh, size_t freshSize, DWORD access, DWORD flagsAndAttributes) {
    for (unsigned attempt = 0; attempt < kFreshNameTries; ++attempt) {
        if (!formatTextInBuffer(fresh, freshSize, "%s.%08lx.%u", path, GetCurrentProcessId(), attempt))
            return INVALID_HANDLE_VALUE;
        // CREATE_NEW never opens what is there, a link (even a dangling
        // one) included.
        HANDLE file = CreateFileA(fresh, access, 0, NULL, CREATE_NEW, flagsAndAttributes | FILE_FLAG_OPEN_REPARSE_POINT,
                                  NULL);
        if (file != INVALID_HANDLE_VALUE) return file;
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

HANDLE createFileInPlaceOf(const char* path, DWORD flagsAndAttributes) {
    char fresh[kPathSize];
    HANDLE file = createFreshFileBeside(path, fresh, sizeof fresh, GENERIC_WRITE | DELETE, flagsAndAttributes);
    if (file == INVALID_HANDLE_VALUE || moveOpenFileTo(file, path)) return file;
    // Deleted through the handle: by its name, Wine would delete the file
    // a link planted there meanwhile leads to.
    FILE_DISPOSITION_INFO disposition = {TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}
