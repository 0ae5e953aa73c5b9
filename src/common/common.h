// Helpers every subsystem uses: path composition, bounded text, raw
// comparisons, the two error boxes and the program's pseudo-random generator.
#pragma once

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

// Appends component to path with exactly one backslash between them and
// leaves the result double-NUL terminated for the shell's file operations.
// Returns false, leaving path unchanged, when the result and its two NULs
// would not fit the buffer.
bool joinPathInBuffer(char* path, size_t size, const char* component);
template <size_t N> bool joinPath(char (&path)[N], const char* component) {
    return joinPathInBuffer(path, N, component);
}

// Copies path as a shell path list of one entry: the path, its NUL and the
// list's second NUL. Returns false, leaving dest unchanged, when that would
// not fit the buffer.
bool copyPathInBuffer(char* dest, size_t size, const char* path);
template <size_t N> bool copyPath(char (&dest)[N], const char* path) {
    return copyPathInBuffer(dest, N, path);
}

// The folder of the running program, with its trailing backslash. False
// when its path cannot be had or does not fit the buffer.
bool executableFolderInBuffer(char* folder, size_t size);
template <size_t N> bool executableFolder(char (&folder)[N]) {
    return executableFolderInBuffer(folder, N);
}

// Where the member name begins in an item's path: after the last real
// backslash, 0 when there is none.
int32_t memberNameOffset(const char* path);

// The whole file in one GMEM_FIXED block that the caller frees with
// GlobalFree; NULL when it cannot be read. size receives the number of
// bytes read into the block (may be NULL).
void* readWholeFile(const char* path, DWORD* size);

// Creates path and every missing folder above it. Returns ERROR_BAD_PATHNAME
// for an empty (or over-long) path, ERROR_ALREADY_EXISTS for an existing
// folder, ERROR_FILE_EXISTS for an existing file, else 0.
int makeDirectoryTree(const char* path);

// Every file the setup writes outside the installation's copy (the
// corrected files, UPDATE.INI, the removal script, the shortcuts) is
// written whole under a fresh name next to its path (path.PID.N), flushed,
// and only then renamed over whatever stands at path. A crash at any moment
// leaves the old file or the new one there, never a cut one; a link planted
// at path (symbolic or hard) is replaced, never written through, and the
// file it led to keeps its bytes and attributes. (Deleting the name first
// would not do: Wine's DeleteFileA on a symbolic link deletes the file it
// leads to.) A read-only file of one name at path is replaced as well. A
// rename that another program's open handle refuses is tried again for
// about five seconds. Whatever fails, the fresh file is deleted again.

// Writes size bytes from data as the new file at path; when time is not
// null, it becomes the creation, last-access and last-write time.
bool writeFileInPlaceOf(const char* path, const void* data, uint32_t size, const FILETIME* time);
// For a file that some component writes only by a name of its own (the
// Internet shortcut): save writes the fresh file at freshPath and returns
// true when it did.
typedef bool (*FreshFileSaver)(const char* freshPath, void* context);
bool saveFileInPlaceOf(const char* path, FreshFileSaver save, void* context);
// For a file that is held open empty (the self-removal lock): the fresh
// file, opened for writing without sharing, renamed over path at once.
// INVALID_HANDLE_VALUE, with nothing left behind, when it cannot be made.
HANDLE createFileInPlaceOf(const char* path, DWORD flagsAndAttributes);
// Takes the read-only attribute from the file at path when it is a plain
// file of that one name, never from a file that a link there leads to.
// True when it took it.
bool clearReadOnlyOfPlainFile(const char* path);
// Deletes the open file through its handle and closes it: by its name,
// Wine would delete the file a link planted there meanwhile leads to.
void discardOpenFile(HANDLE file);
// The first step of them: a new file next to path under a fresh name,
// written into fresh (freshSize bytes), opened with access.
HANDLE createFreshFileBeside(const char* path, char* fresh, size_t freshSize, DWORD access, DWORD flagsAndAttributes);
// Deletes the files of the fresh names of path (path.PID.N of any process)
// that a run ended between a write and its rename left beside it: plain
// files of one name only, never what a link there leads to, never one that
// a writer still holds.
void removeFreshFilesLeftBeside(const char* path);
// After an attempt at a file failed with error: when the error is one that
// a file another program holds open gives (a sharing, lock or access
// violation) and fewer than about five seconds of pauses have been spent
// (counted in *pauses, 0 before the first try), pauses briefly and returns
// true for another try.
bool waitWhileHeld(DWORD error, unsigned* pauses);

bool bytesEqual(const void* a, const void* b, size_t count);
bool guidIsNull(const GUID& guid);

// Bounded text: each returns false, leaving dest unchanged, when the result
// would not fit; callers refuse the operation instead of truncating.
bool copyTextInBuffer(char* dest, size_t size, const char* src);
bool appendTextInBuffer(char* dest, size_t size, const char* src);
bool formatTextInBuffer(char* dest, size_t size, const char* format, ...);
bool formatTextInBufferV(char* dest, size_t size, const char* format, va_list args);
template <size_t N> bool copyText(char (&dest)[N], const char* src) {
    return copyTextInBuffer(dest, N, src);
}
template <size_t N> bool appendText(char (&dest)[N], const char* src) {
    return appendTextInBuffer(dest, N, src);
}
#define formatText(dest, ...) formatTextInBuffer((dest), sizeof(dest), __VA_ARGS__)

// Modal error boxes owned by the wizard while it is open: configuration
// errors under "INSTCMMN", all others under the current setup caption.
void showConfigError(const char* text);
void showSetupError(const char* text);
// The disc checker runs the setup's own checks without a wizard and
// collects their boxes instead of showing them; with a handler set, both
// error boxes hand it their caption and text and show nothing. The setup
// itself never sets one.
typedef void (*ErrorBoxHandler)(const char* caption, const char* text);
void setErrorBoxHandler(ErrorBoxHandler handler);

// Linear congruential generator: state = state * 214013 + 2531011, the draw
// is bits 16 to 30 of the new state (0 to 32767).
void seedRandom(uint32_t seed);
int nextRandom();

// The Start-menu folder's window that the setup opens comes up over the
// wizard whenever it is ready. noteFolderWindowOpened marks its start;
// isFreshFolderWindow tells that window, while it is just coming up, from
// one the player brought to the front, and keeps it behind the setup while
// it comes up; bringWizardToFront raises the wizard, or the box it waits
// on (a box of a step after the wizard as well), and gives it the focus.
void noteFolderWindowOpened();
bool isFreshFolderWindow(HWND window);
void bringWizardToFront();
