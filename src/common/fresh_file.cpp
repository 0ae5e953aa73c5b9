#include "common/common.h"
#include "common/fresh_name.h"
#include "common/seams.h"
#include "common/sizes.h"

#include <string.h>

static BOOL setFileInformation(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size) {
    if (g_seams.setFileInformation != NULL) return g_seams.setFileInformation(file, kind, information, size);
    return SetFileInformationByHandle(file, kind, information, size);
}

static BOOL getFileInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
    if (g_seams.getFileInformation != NULL) return g_seams.getFileInformation(file, information);
    return GetFileInformationByHandle(file, information);
}

static BOOL flushFile(HANDLE file) {
    if (g_seams.flushFileBuffers != NULL) return g_seams.flushFileBuffers(file);
    return FlushFileBuffers(file);
}

// Puts the open file at path in place of whatever name stands there. A
// rename replaces the name itself: a symbolic link or a hard link there
// goes, and the file it led to is not touched.
static bool moveOpenFileTo(HANDLE file, const char* path) {
    struct {
        FILE_RENAME_INFO info;
        WCHAR rest[kPathSize];
    } rename = {};
    int units = MultiByteToWideChar(CP_ACP, 0, path, -1, rename.info.FileName, kPathSize);
    if (units <= 1) {
        SetLastError(ERROR_BAD_PATHNAME);
        return false;
    }
    rename.info.ReplaceIfExists = TRUE;
    rename.info.FileNameLength = (DWORD)(units - 1) * sizeof(WCHAR);
    return setFileInformation(file, FileRenameInfo, &rename, sizeof rename) != FALSE;
}

static void putReadOnlyBack(const char* path);

// The rename, tried again where Windows refuses it for a while or for good.
static bool putOpenFileAt(HANDLE file, const char* path) {
    bool readOnlyTaken = false;
    unsigned pauses = 0;
    for (;;) {
        if (moveOpenFileTo(file, path)) return true;
        DWORD error = GetLastError();
        // Windows refuses to rename over a read-only file: an earlier run's,
        // or one copied from a disc, which keeps the disc's attribute. Wine
        // renames over it, and follows a unix symbolic link even where asked
        // not to, so the attribute is only ever taken where the rename was
        // refused.
        if (!readOnlyTaken && clearReadOnlyOfPlainFile(path)) {
            readOnlyTaken = true;
            continue;
        }
        // A program that holds the old file without delete sharing makes the
        // rename fail until it lets go (refused as access denied too, like a
        // read-only file); a folder at the name never goes.
        DWORD attributes = GetFileAttributesA(path);
        bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        if (folder || !waitWhileHeld(error, &pauses)) {
            // The old file stays, as it was.
            if (readOnlyTaken) putReadOnlyBack(path);
            return false;
        }
    }
}

// The path the handle's file really stands at, as the system gives it
// (\\?\ in front).
static bool finalPathOf(HANDLE handle, char (&path)[kPathSize]) {
    DWORD length = GetFinalPathNameByHandleA(handle, path, kPathSize, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    return length > 0 && length < kPathSize;
}

// A fresh file that is a plain file of one name goes, through a handle on
// the name as it stands. Wine follows a unix symbolic link even when asked
// to open the link itself, and shows what it leads to as a plain file; the
// handle's final path tells: it is the found name in the folder only for
// the name itself (Windows gives the link's own path, as it opens the link).
static void removeLeftFreshFile(const char* path, const char* folderFinal, const char* fileName) {
    // A writer that is still at work holds its fresh file without sharing,
    // so this open is refused and the file stays.
    HANDLE file =
        CreateFileA(path, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (file == INVALID_HANDLE_VALUE) return;
    char expected[kPathSize], final[kPathSize];
    BY_HANDLE_FILE_INFORMATION information;
    FILE_DISPOSITION_INFO disposition = {TRUE};
    if (copyText(expected, folderFinal) && joinPath(expected, fileName) && finalPathOf(file, final) &&
        lstrcmpiA(expected, final) == 0 && getFileInformation(file, &information) && information.nNumberOfLinks == 1 &&
        !(information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        setFileInformation(file, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(file);
}

void removeFreshFilesLeftBeside(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; p = CharNextA(p))
        if (*p == '\\') name = p + 1;
    if (name == path) return;
    char folder[kPathSize], pattern[kPathSize], folderFinal[kPathSize];
    if (!copyText(folder, path) || !copyText(pattern, path) || !appendText(pattern, ".*")) return;
    folder[name - path] = '\0';
    HANDLE folderHandle =
        CreateFileA(folder, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (folderHandle == INVALID_HANDLE_VALUE) return;
    bool folderKnown = finalPathOf(folderHandle, folderFinal);
    CloseHandle(folderHandle);
    if (!folderKnown) return;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern, &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        char found[kPathSize];
        if (isFreshNameOf(entry.cFileName, name) &&
            !(entry.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
            copyText(found, folder) && appendText(found, entry.cFileName))
            removeLeftFreshFile(found, folderFinal, entry.cFileName);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

HANDLE createFreshFileBeside(const char* path, char* fresh, size_t freshSize, DWORD access, DWORD flagsAndAttributes) {
    // What a run ended between its write and its rename left here goes
    // first, so that every run that writes the name leaves none of it.
    removeFreshFilesLeftBeside(path);
    for (unsigned attempt = 0; attempt < kFreshNameTries; ++attempt) {
        if (!formatTextInBuffer(fresh, freshSize, "%s.%08lx.%u", path, GetCurrentProcessId(), attempt))
            return INVALID_HANDLE_VALUE;
        // CREATE_NEW never opens what is there, a link (even a dangling
        // one) included.
        HANDLE file =
            CreateFileA(fresh, access, 0, NULL, CREATE_NEW, flagsAndAttributes | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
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
    if (getFileInformation(file, &information) && information.nNumberOfLinks == 1 &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) &&
        !(information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        // Times of 0 are left as they are; so is an attribute value of 0,
        // which is why a file with no attribute left is set to the normal
        // one.
        FILE_BASIC_INFO basic = {};
        basic.FileAttributes = information.dwFileAttributes & ~(DWORD)FILE_ATTRIBUTE_READONLY;
        if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        cleared = setFileInformation(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
    }
    CloseHandle(file);
    return cleared;
}

// The attribute taken from a file that could not be replaced after all, on
// the same plain file of one name.
static void putReadOnlyBack(const char* path) {
    HANDLE file = CreateFileA(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (file == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION information;
    if (getFileInformation(file, &information) && information.nNumberOfLinks == 1 &&
        !(information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        FILE_BASIC_INFO basic = {};
        // The normal attribute only ever stands alone.
        basic.FileAttributes = (information.dwFileAttributes & ~(DWORD)FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_READONLY;
        setFileInformation(file, FileBasicInfo, &basic, sizeof basic);
    }
    CloseHandle(file);
}

void discardOpenFile(HANDLE file) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    unsigned pauses = 0;
    while (!setFileInformation(file, FileDispositionInfo, &disposition, sizeof disposition) &&
           waitWhileHeld(GetLastError(), &pauses)) {}
    CloseHandle(file);
}

HANDLE createFileInPlaceOf(const char* path, DWORD flagsAndAttributes) {
    char fresh[kPathSize];
    HANDLE file = createFreshFileBeside(path, fresh, sizeof fresh, GENERIC_WRITE | DELETE, flagsAndAttributes);
    if (file == INVALID_HANDLE_VALUE || putOpenFileAt(file, path)) return file;
    discardOpenFile(file);
    return INVALID_HANDLE_VALUE;
}

// The last step of both writers: the bytes reach the disc before the name
// changes, so that a crash or a power loss leaves the old file or the whole
// new one at the name, never a cut one. Closes the file either way.
static bool putFreshFileInPlace(HANDLE file, const char* path) {
    if (!flushFile(file) || !putOpenFileAt(file, path)) {
        discardOpenFile(file);
        return false;
    }
    CloseHandle(file);
    return true;
}

// All three times at once; a time of 0 (the change time) and an attribute
// value of 0 are left as they are.
static bool stampTimes(HANDLE file, const FILETIME* time) {
    FILE_BASIC_INFO basic = {};
    basic.CreationTime.LowPart = time->dwLowDateTime;
    basic.CreationTime.HighPart = (LONG)time->dwHighDateTime;
    basic.LastAccessTime = basic.CreationTime;
    basic.LastWriteTime = basic.CreationTime;
    return setFileInformation(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

bool writeFileInPlaceOf(const char* path, const void* data, uint32_t size, const FILETIME* time) {
    char fresh[kPathSize];
    // Read access lets the bytes be checked through the handle before the
    // rename; nothing else opens the fresh file meanwhile.
    HANDLE file =
        createFreshFileBeside(path, fresh, sizeof fresh, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool complete = WriteFile(file, data, size, &written, NULL) && written == size;
    if (complete && time != NULL) complete = stampTimes(file, time);
    if (!complete) {
        discardOpenFile(file);
        return false;
    }
    return putFreshFileInPlace(file, path);
}

bool saveFileInPlaceOf(const char* path, FreshFileSaver save, void* context) {
    char fresh[kPathSize];
    HANDLE file = createFreshFileBeside(path, fresh, sizeof fresh, GENERIC_WRITE | DELETE, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    bool saved = save(fresh, context);
    // Opened again as it stands, to be flushed, renamed or deleted through
    // its handle: by its name, Wine would delete what a link there leads
    // to. A scanner may look at the new file first.
    unsigned pauses = 0;
    do
        file = CreateFileA(fresh, GENERIC_READ | GENERIC_WRITE | DELETE, 0, NULL, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    while (file == INVALID_HANDLE_VALUE && waitWhileHeld(GetLastError(), &pauses));
    if (file == INVALID_HANDLE_VALUE) return false;
    if (!saved) {
        discardOpenFile(file);
        return false;
    }
    return putFreshFileInPlace(file, path);
}
