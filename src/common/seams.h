// The system calls that tests put stand-ins in place of. Each entry is NULL
// in a run of the setup, which then makes the system's own call; a test
// sets an entry, and resetSeams (called by resetSetupState) clears them all.
#pragma once

#include <windows.h>

typedef int(WINAPI* ShellFileOperationProc)(LPSHFILEOPSTRUCTA);
typedef BOOL(WINAPI* ExitWindowsExProc)(UINT, DWORD);
typedef HMODULE(WINAPI* LoadLibraryAProc)(LPCSTR);
// The find data by its struct tag, which needs no more of the platform header.
typedef BOOL(WINAPI* FindNextFileAProc)(HANDLE, struct _WIN32_FIND_DATAA*);
typedef BOOL(WINAPI* GetDiskFreeSpaceExAProc)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
typedef BOOL(WINAPI* SetFileInformationByHandleProc)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
typedef BOOL(WINAPI* GetFileInformationByHandleProc)(HANDLE, LPBY_HANDLE_FILE_INFORMATION);
typedef void(WINAPI* SleepProc)(DWORD);
typedef BOOL(WINAPI* FlushFileBuffersProc)(HANDLE);
typedef DWORD(WINAPI* GetFileAttributesAProc)(LPCSTR);
typedef BOOL(WINAPI* CreateProcessAProc)(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                                         LPVOID, LPCSTR, LPSTARTUPINFOA, LPPROCESS_INFORMATION);
typedef bool (*ElevationQueryProc)();
typedef HRESULT (*DesktopShellStartProc)(const char* file, const char* arguments, const char* folder);

struct Seams {
    // Found once per run by queryFreeSpace; kept for the rest of the run.
    // A test sets both to stand in for the lookup.
    GetDiskFreeSpaceExAProc getDiskFreeSpaceEx;
    bool getDiskFreeSpaceExLookedUp;
    // What runs every shell file operation; NULL is SHFileOperationA itself.
    // Tests observe the flags and path lists here, since Wine shows neither
    // the shell's error boxes nor a Recycle Bin.
    ShellFileOperationProc shellFileOperation;
    // What requests the restart; NULL is ExitWindowsEx itself. Wine neither
    // restarts nor checks the shutdown privilege, so tests look at the
    // process's token here, at the moment of the request.
    ExitWindowsExProc exitWindows;
    // What loads a library by its path; NULL is LoadLibraryA itself. Wine's
    // restricted search would hide a library asked for by its bare name, so
    // tests read the paths asked for here.
    LoadLibraryAProc loadLibrary;
    // What renames, stamps and deletes an open file of the setup's own, and
    // what reads a file's attributes and links before its read-only
    // attribute is taken; NULL is SetFileInformationByHandle and
    // GetFileInformationByHandle themselves. Wine renames over a read-only
    // file and always adds the archive attribute, where Windows refuses the
    // rename and may leave no attribute at all: tests make both calls answer
    // as Windows does here.
    SetFileInformationByHandleProc setFileInformation;
    GetFileInformationByHandleProc getFileInformation;
    // What flushes a new file before its rename; NULL is FlushFileBuffers
    // itself. No test bed shows what reached the disc before a power loss,
    // so tests see the order of the flush and the rename here.
    FlushFileBuffersProc flushFileBuffers;
    // What pauses between the tries at a file another program holds; NULL is
    // Sleep itself. Tests count the pauses instead of waiting them out.
    SleepProc pauseWhileHeld;
    // What looks at a file on a removable drive while its critical-error
    // boxes are off (the drive search, the disc-swap poll); NULL is
    // GetFileAttributesA itself. Wine never shows the box for an empty
    // drive, so tests read the error mode in force at each probe here.
    GetFileAttributesAProc driveProbe;
    // The routes of the programs the setup starts for the player (the game,
    // the follow-up program, the Explorer window); NULL is the system's own
    // call. Wine gives every program a full administrator token, so tests
    // choose the token's elevation and the desktop shell's answer here and
    // read what each route was handed.
    ElevationQueryProc runsElevated;
    DesktopShellStartProc startThroughDesktopShell;
    CreateProcessAProc createProcess;
    // What steps through a listing of the disc in the copy check; NULL is
    // FindNextFileA itself. A disc pulled in the middle of a listing makes
    // it fail with an error other than ERROR_NO_MORE_FILES, which a test
    // cannot time against a real drive.
    FindNextFileAProc findNextFile;
};

extern Seams g_seams;

// Every entry back to NULL: the system's own calls, the lookup not made.
void resetSeams();
