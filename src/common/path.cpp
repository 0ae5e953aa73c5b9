#include "common/common.h"

#include <string.h>

bool joinPathInBuffer(char* path, size_t size, const char* component) {
    size_t length = strlen(path);
    bool needsBackslash = true;
    if (length != 0) {
        // Step character by character: the trail byte of a double-byte
        // character may be 0x5C and must not count as a separator.
        const char* last = path;
        for (const char* p = path; *p != '\0'; p = CharNextA(p)) last = p;
        bool lastIsSingleByte = CharNextA(last) == last + 1;
        needsBackslash = !(lastIsSingleByte && *last == '\\');
    }
    size_t componentLength = strlen(component);
    // The 2 counts both NULs: "C:\A" joined with "B" needs 4 + 1 + 1 + 2 = 8 bytes.
    size_t needed = length + (needsBackslash ? 1 : 0) + componentLength + 2;
    if (needed > size) return false;
    char* end = path + length;
    // An empty path gets one too: "" and "A" make "\A".
    if (needsBackslash) *end++ = '\\';
    memcpy(end, component, componentLength);
    end[componentLength] = '\0';
    end[componentLength + 1] = '\0';
    return true;
}

bool copyPathInBuffer(char* dest, size_t size, const char* path) {
    size_t length = strlen(path);
    if (length + 2 > size) return false;
    // memmove, so path may overlap dest.
    memmove(dest, path, length);
    dest[length] = '\0';
    dest[length + 1] = '\0';
    return true;
}

int makeDirectoryTree(const char* path) {
    char prefix[MAX_PATH];
    if (path[0] == '\0' || strlen(path) >= sizeof prefix) return ERROR_BAD_PATHNAME;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;

    // The drive root is never created.
    const char* scan = path;
    if (path[1] == ':' && path[2] == '\\') scan = path + 3;
    for (;;) {
        while (*scan != '\0' && *scan != '\\') scan = CharNextA(scan);
        bool atEnd = *scan == '\0';
        // "C:\A\B" gives the prefixes "C:\A\" and then "C:\A\B".
        size_t prefixLength = atEnd ? strlen(path) : (size_t)(scan - path) + 1;
        memcpy(prefix, path, prefixLength);
        prefix[prefixLength] = '\0';
        // This fails for a level that exists already, and the walk goes on to the next.
        CreateDirectoryA(prefix, NULL);
        if (atEnd) return 0;
        ++scan;
    }
}

int32_t memberNameOffset(const char* path) {
    // Trail bytes of double-byte characters can equal the backslash (ソ is
    // 83 5C), so each lead byte is stepped over with its trail byte.
    int32_t lastBackslash = -1;
    int32_t p = 0;
    while (path[p] != '\0') {
        if (IsDBCSLeadByte((BYTE)path[p])) {
            if (path[p + 1] == '\0') break; // a cut character: nothing follows
            p += 2;
        } else {
            if (path[p] == '\\') lastBackslash = p;
            ++p;
        }
    }
    return lastBackslash + 1;
}

void* readWholeFile(const char* path, DWORD* size) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return NULL;
    void* block = NULL;
    DWORD fileSize = GetFileSize(file, NULL);
    if (fileSize != INVALID_FILE_SIZE) block = GlobalAlloc(GMEM_FIXED, fileSize);
    DWORD read = 0;
    if (block != NULL && !ReadFile(file, block, fileSize, &read, NULL)) {
        GlobalFree(block);
        block = NULL;
    }
    CloseHandle(file);
    // A file that shrank meanwhile gives fewer bytes than allocated; only
    // those are reported, so nobody looks at the rest of the block.
    if (block != NULL && size != NULL) *size = read;
    return block;
}

bool bytesEqual(const void* a, const void* b, size_t count) {
    // With a count of 0 neither pointer is read, so both may be null.
    return count == 0 || memcmp(a, b, count) == 0;
}

bool guidIsNull(const GUID& guid) {
    static const GUID kNull = {};
    return memcmp(&guid, &kNull, sizeof guid) == 0;
}
