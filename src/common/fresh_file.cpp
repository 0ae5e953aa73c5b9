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

bool clearReadOnlyOfPlainFile(const char* path) {
    // Opened as it stands: a symbolic link is not followed.
    HANDLE file = CreateFileA(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    bool cleared = false;
    // A file of more than one name is reached through a hard link as well:
    // its attribute is another file's too.
    if (GetFileInformationByHandle(file, &information) && information.nNumberOfLinks == 1 &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) &&
        !(information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        // Times of 0 are left as they are.
        FILE_BASIC_INFO basic = {};
        basic.FileAttributes = information.dwFileAttributes & ~(DWORD)FILE_ATTRIBUTE_READONLY;
        if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        cleared = SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
    }
    CloseHandle(file);
    return cleared;
}

void discardOpenFile(HANDLE file) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(file);
}

HANDLE createFileInPlaceOf(const char* path, DWORD flagsAndAttributes) {
    char fresh[kPathSize];
    HANDLE file = createFreshFileBeside(path, fresh, sizeof fresh, GENERIC_WRITE | DELETE, flagsAndAttributes);
    if (file == INVALID_HANDLE_VALUE || moveOpenFileTo(file, path)) return file;
    // Windows refuses to rename over a read-only file: an earlier run's, or
    // one copied from a disc, which keeps the disc's attribute. Wine renames
    // over it, and follows a unix symbolic link even where asked not to, so
    // the attribute is only ever taken where the rename was refused.
    if (clearReadOnlyOfPlainFile(path) && moveOpenFileTo(file, path)) return file;
    discardOpenFile(file);
    return INVALID_HANDLE_VALUE;
}
