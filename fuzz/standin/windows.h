// Stand-in for the platform header in the native fuzzing build: only the
// types, constants and functions that the fuzzed sources use, declared from
// their documented layouts. windows_standin.cpp implements the functions in
// memory: code page 932 character rules, a private-profile reader over a
// text the harness sets, one in-memory file, counted message boxes.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#define WINAPI
#define CALLBACK

// Maps the platform's names onto fixed-width types, so that DWORD and LONG stay 32 bits wide even
// where long has 64. Handles are plain pointers, and the structures behind most of them are only
// named, never defined. The functions work in sequences that share state: CreateFileA comes before
// GetFileSize and ReadFile, and what CreateDIBSection makes is given back through DeleteObject.
typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef uint16_t WCHAR;
typedef int32_t HRESULT;
// Pointer-sized, as are the message parameters below, so that a handle or pointer passes through
// them uncut.
typedef intptr_t INT_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef DWORD* LPDWORD;
typedef void* HANDLE;
typedef void* HGLOBAL;
typedef void* HGDIOBJ;
// A struct type of its own for each kind of handle lets the compiler reject an HDC where an HWND
// is expected.
typedef struct StandinWindow* HWND;
typedef struct StandinInstance* HINSTANCE;
typedef HINSTANCE HMODULE;
// Converts to HGDIOBJ without a cast, since that is a void pointer, and so can go straight to
// DeleteObject.
typedef struct StandinBitmap* HBITMAP;
typedef struct StandinDeviceContext* HDC;
typedef struct SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef struct OVERLAPPED* LPOVERLAPPED;
typedef union ULARGE_INTEGER* PULARGE_INTEGER;
typedef struct SHFILEOPSTRUCTA* LPSHFILEOPSTRUCTA;
typedef struct BY_HANDLE_FILE_INFORMATION* LPBY_HANDLE_FILE_INFORMATION;
typedef int FILE_INFO_BY_HANDLE_CLASS;
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef struct STARTUPINFOA* LPSTARTUPINFOA;
typedef struct PROCESS_INFORMATION* LPPROCESS_INFORMATION;

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

#pragma pack(push, 1)
// Packed to 40 bytes with an alignment of 1, so it can be laid over file bytes at any offset.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // Signed, because a negative height marks rows stored from the top down.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Only the first entry of the colour table is declared; sizeof counts just that one, however
    // many colours follow in memory.
    RGBQUAD bmiColors[1];
};
#pragma pack(pop)

#define TRUE 1
#define FALSE 0
// Counts the terminating NUL, which leaves 259 bytes for the path itself.
#define MAX_PATH 260
#define IDOK 1
#define MB_ICONERROR 0x00000010u
#define MB_SETFOREGROUND 0x00010000u
#define ERROR_FILE_EXISTS 80
#define ERROR_BAD_PATHNAME 161
#define ERROR_ALREADY_EXISTS 183
// Has every bit set, FILE_ATTRIBUTE_DIRECTORY included, so compare with this value before testing
// single attributes.
#define INVALID_FILE_ATTRIBUTES ((DWORD)0xFFFFFFFFu)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFFu)
// A failed open is reported by this value and not by NULL, so a NULL test does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define GENERIC_READ 0x80000000u
#define FILE_SHARE_READ 0x00000001u
#define OPEN_EXISTING 3u
#define GMEM_FIXED 0x0000u
#define BI_RGB 0u
#define DIB_RGB_COLORS 0u
#define IMAGE_BITMAP 0u
#define STM_SETIMAGE 0x0172u

// Characters and text, code page 932.
BOOL IsDBCSLeadByte(BYTE byte);
LPSTR CharNextA(LPCSTR current);
int lstrlenA(LPCSTR text);
LPSTR lstrcpyA(LPSTR dest, LPCSTR src);
// Takes no size for dest; the caller must have room for the whole result, up to 1025 bytes with
// the NUL.
int wsprintfA(LPSTR dest, LPCSTR format, ...);

// Profiles.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size, LPCSTR file);

// Message boxes.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Files and folders.
DWORD GetFileAttributesA(LPCSTR path);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL CloseHandle(HANDLE handle);
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
HGLOBAL GlobalFree(HGLOBAL block);

// Windows and GDI, as far as showing a banner goes.
HWND GetDlgItem(HWND dialog, int id);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// The pixels returned through bits belong to the section and are gone once DeleteObject has taken
// it.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
BOOL DeleteObject(HGDIOBJ object);
