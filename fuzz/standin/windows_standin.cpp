// The stand-in platform of the native fuzzing build (see windows.h here).
#include <windows.h>

#include "standin_controls.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Answers the platform calls from process-wide variables that a harness fills through the setters.
// Profile reads search the text set last, file calls serve one block of bytes through a single
// read position, and boxes, folders and bitmaps are counted for the harness to inspect. The
// profile and file are held by pointer, so the harness's buffers must outlive the calls, and
// nothing is locked. Counts run on from one input to the next until their reset; the bitmap count
// has none and falls only in DeleteObject.
StandinBoxes g_standinBoxes;
std::string g_standinCreatedFolders[kStandinMaxFolders];
int g_standinCreatedFolderCount = 0;
int g_standinLiveBitmaps = 0;

namespace {

// Need not end in a NUL once a harness has set it, so each scan is bounded by profileLength.
const char* profileText = "";
size_t profileLength = 0;

const uint8_t* fileData = NULL;
size_t fileSize = 0;
size_t filePosition = 0;
// Only its address is used, as a handle that differs from both NULL and INVALID_HANDLE_VALUE.
int fileHandle;

uint32_t fileAttributes = INVALID_FILE_ATTRIBUTES;

// Keeps the pixel block with its handle, so that DeleteObject can free both from the handle alone.
struct Section {
    void* pixels;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A NUL ends a line like any other line end, so text behind it in the input is still searched.
bool isLineEnd(char c) {
    return c == '\n' || c == '\r' || c == '\0';
}

char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

bool sameName(const char* a, size_t length, const char* name) {
    // The name from the file has no NUL of its own. Equal lengths also keep the loop inside name.
    if (strlen(name) != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (foldCase(a[i]) != foldCase(name[i])) return false;
    return true;
}

// Finds key in section: names without regard to ASCII case, the first
// occurrence in the file, blanks around names and values dropped and one
// pair of matching quotes around a value removed.
bool findProfileValue(const char* section, const char* key, const char** value, size_t* length) {
    bool inSection = false;
    size_t pos = 0;
    while (pos < profileLength) {
        size_t end = pos;
        while (end < profileLength && !isLineEnd(profileText[end])) ++end;
        size_t begin = pos;
        // Moved on before any continue below, or a skipped line would be read forever. The CR and
        // LF of one line end leave an empty line between them, which is skipped.
        pos = end + 1;
        while (begin < end && isBlank(profileText[begin])) ++begin;
        size_t last = end;
        while (last > begin && isBlank(profileText[last - 1])) --last;
        if (begin == last || profileText[begin] == ';') continue;
        const char* line = profileText + begin;
        size_t lineLength = last - begin;
        if (line[0] == '[') {
            // A header without a closing bracket takes the rest of its line as the name.
            size_t close = 1;
            while (close < lineLength && line[close] != ']') ++close;
            size_t nameBegin = 1, nameEnd = close;
            while (nameBegin < nameEnd && isBlank(line[nameBegin])) ++nameBegin;
            while (nameEnd > nameBegin && isBlank(line[nameEnd - 1])) --nameEnd;
            // Set afresh at each header, so a second section of the same name is searched as well.
            inSection = sameName(line + nameBegin, nameEnd - nameBegin, section);
            continue;
        }
        if (!inSection) continue;
        size_t equals = 0;
        while (equals < lineLength && line[equals] != '=') ++equals;
        size_t keyEnd = equals;
        while (keyEnd > 0 && isBlank(line[keyEnd - 1])) --keyEnd;
        if (!sameName(line, keyEnd, key)) continue;
        // A line without an equals sign is a key as a whole and is found with an empty value,
        // which differs from not being found: the default is not used.
        size_t valueBegin = equals < lineLength ? equals + 1 : lineLength;
        while (valueBegin < lineLength && isBlank(line[valueBegin])) ++valueBegin;
        size_t valueEnd = lineLength;
        // The length test keeps a lone quote from serving as both ends. The value " a " in quotes
        // keeps its inner blanks and comes out three bytes long.
        if (valueEnd - valueBegin >= 2 && (line[valueBegin] == '"' || line[valueBegin] == '\'') &&
            line[valueEnd - 1] == line[valueBegin]) {
            ++valueBegin;
            --valueEnd;
        }
        *value = line + valueBegin;
        *length = valueEnd - valueBegin;
        return true;
    }
    return false;
}

} // namespace

void standinSetProfile(const char* text, size_t length) {
    profileText = text;
    profileLength = length;
}

void standinSetFile(const uint8_t* data, size_t size) {
    fileData = data;
    fileSize = size;
    filePosition = 0;
}

void standinResetBoxes() {
    g_standinBoxes.count = 0;
    g_standinBoxes.caption.clear();
    g_standinBoxes.text.clear();
}

void standinSetFileAttributes(uint32_t attributes) {
    fileAttributes = attributes;
    // Only the count restarts; names from earlier runs stay in the array beyond it.
    g_standinCreatedFolderCount = 0;
}

BOOL IsDBCSLeadByte(BYTE byte) {
    return standinIsLeadByte(byte);
}

LPSTR CharNextA(LPCSTR current) {
    // At the end it stays on the NUL; a lead byte before the NUL is one
    // character on its own.
    if (*current == '\0') return (LPSTR)current;
    // The second byte may equal an ASCII character: 0x83 0x5C is stepped over whole, so its 0x5C
    // is not met as a backslash.
    if (IsDBCSLeadByte((BYTE)current[0]) && current[1] != '\0') return (LPSTR)(current + 2);
    return (LPSTR)(current + 1);
}

int lstrlenA(LPCSTR text) {
    return text == NULL ? 0 : (int)strlen(text);
}

LPSTR lstrcpyA(LPSTR dest, LPCSTR src) {
    return strcpy(dest, src);
}

int wsprintfA(LPSTR dest, LPCSTR format, ...) {
    // The platform's formatter writes at most 1024 bytes and the NUL.
    char text[1025];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return 0;
    // vsnprintf returns the length the full text would have had, so the cut text is measured
    // instead: for 2000 bytes it returns 2000, while 1024 are there to copy.
    size_t written = strlen(text);
    memcpy(dest, text, written + 1);
    return (int)written;
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size, LPCSTR file) {
    (void)file;
    if (section == NULL || key == NULL) abort(); // enumerations are not stood in for
    // With size 0 turned away here, size - 1 below cannot wrap around.
    if (buffer == NULL || size == 0) return 0;
    const char* value;
    size_t length;
    if (!findProfileValue(section, key, &value, &length)) {
        value = defaultValue == NULL ? "" : defaultValue;
        length = strlen(value);
    }
    // Too long a value is cut to size - 1 bytes and terminated.
    if (length > size - 1) length = size - 1;
    memcpy(buffer, value, length);
    buffer[length] = '\0';
    // The NUL is not counted: "abcdef" read with size 4 leaves "abc" and returns 3.
    return (DWORD)length;
}

// The setup's own step before a box (common/front_window.cpp, which needs
// the window functions this stand-in has not): here there is no window.
void bringWizardToFront() {}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    ++g_standinBoxes.count;
    // A NULL is turned into an empty text first, since std::string must not be assigned a null
    // pointer.
    g_standinBoxes.caption = caption == NULL ? "" : caption;
    g_standinBoxes.text = text == NULL ? "" : text;
    return IDOK;
}

DWORD GetFileAttributesA(LPCSTR path) {
    (void)strlen(path);
    return fileAttributes;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    if (g_standinCreatedFolderCount < kStandinMaxFolders) g_standinCreatedFolders[g_standinCreatedFolderCount] = path;
    // Counts on after the array is full, so a reader of the names must also stop at
    // kStandinMaxFolders.
    ++g_standinCreatedFolderCount;
    return TRUE;
}

HANDLE CreateFileA(LPCSTR path, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
    (void)strlen(path);
    if (fileData == NULL) return INVALID_HANDLE_VALUE;
    // Opening rewinds the one position that all handles share, so a second open also restarts
    // reads through the first.
    filePosition = 0;
    return &fileHandle;
}

DWORD GetFileSize(HANDLE, LPDWORD sizeHigh) {
    if (sizeHigh != NULL) *sizeHigh = 0;
    return (DWORD)fileSize;
}

BOOL ReadFile(HANDLE, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED) {
    // Reads stop at the end of the file and still succeed: at position 8 of 10 bytes, a request
    // for 4 delivers 2. The position never passes fileSize, so the subtraction cannot wrap.
    size_t count = fileSize - filePosition < toRead ? fileSize - filePosition : toRead;
    if (count != 0) memcpy(buffer, fileData + filePosition, count);
    filePosition += count;
    if (read != NULL) *read = (DWORD)count;
    return TRUE;
}

BOOL CloseHandle(HANDLE) {
    return TRUE;
}

// Blocks are allocated to the byte, so that the sanitizer sees any access
// past a block's end.
HGLOBAL GlobalAlloc(UINT, size_t bytes) {
    // The flags are ignored and the contents start out undefined.
    return malloc(bytes);
}

HGLOBAL GlobalFree(HGLOBAL block) {
    free(block);
    return NULL;
}

HWND GetDlgItem(HWND, int) {
    static int control;
    return (HWND)&control;
}

LRESULT SendMessageA(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

HDC GetDC(HWND) {
    static int screen;
    return (HDC)&screen;
}

int ReleaseDC(HWND, HDC) {
    return 1;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
    // Rows of a DIB are padded to whole 32-bit words.
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // Cleared before the checks, so that a refused request leaves no stale pointer behind.
    if (bits != NULL) *bits = NULL;
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biBitCount == 0) return NULL;
    // A row 5 pixels wide at 24 bits has 120 bits, which round up to four words or 16 bytes.
    uint64_t stride = (((uint64_t)header.biWidth * header.biBitCount + 31) / 32) * 4;
    // Widened before negating, because the lowest 32-bit height has no positive counterpart in 32
    // bits.
    uint64_t height = header.biHeight < 0 ? (uint64_t)(-(int64_t)header.biHeight) : (uint64_t)header.biHeight;
    uint64_t bytes = stride * height;
    // More than 256 MiB is refused the same way as an unusable header.
    if (bytes > ((uint64_t)1 << 28)) return NULL;
    Section* section = new Section;
    section->pixels = malloc((size_t)bytes);
    if (bits != NULL) *bits = section->pixels;
    ++g_standinLiveBitmaps;
    return (HBITMAP)section;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (object == NULL) return FALSE;
    // The cast trusts the caller: only handles made by CreateDIBSection may come here, and each
    // only once.
    Section* section = (Section*)object;
    free(section->pixels);
    delete section;
    --g_standinLiveBitmaps;
    return TRUE;
}
