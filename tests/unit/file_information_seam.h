// Stands in for SetFileInformationByHandle, GetFileInformationByHandle,
// FlushFileBuffers and the pause between tries at a held file through the
// program's seams, so that a test can make the platform answer as Windows
// does where Wine answers otherwise, or see the order of the calls. Each
// hook left empty passes the call on to the platform; the pauses are
// recorded and never slept.
#pragma once

#include "common/seams.h"

#include <functional>
#include <string>
#include <vector>

struct FileInformationSeam {
    std::function<BOOL(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD)> onSet;
    std::function<BOOL(HANDLE, LPBY_HANDLE_FILE_INFORMATION)> onGet;
    std::function<void(DWORD)> onPause;
    std::function<BOOL(HANDLE)> onFlush;
    std::vector<DWORD> pauses; // the length of each pause asked for

    static FileInformationSeam*& active() {
        static FileInformationSeam* seam = NULL;
        return seam;
    }
    static BOOL WINAPI set(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
        FileInformationSeam* self = active();
        if (self->onSet) return self->onSet(file, kind, information, size);
        return SetFileInformationByHandle(file, kind, information, size);
    }
    static BOOL WINAPI get(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
        FileInformationSeam* self = active();
        if (self->onGet) return self->onGet(file, information);
        return GetFileInformationByHandle(file, information);
    }
    static BOOL WINAPI flush(HANDLE file) {
        FileInformationSeam* self = active();
        if (self->onFlush) return self->onFlush(file);
        return FlushFileBuffers(file);
    }
    // Never sleeps: a test of the bound counts the pauses instead.
    static void WINAPI pause(DWORD milliseconds) {
        FileInformationSeam* self = active();
        self->pauses.push_back(milliseconds);
        if (self->onPause) self->onPause(milliseconds);
    }
    DWORD pausedMilliseconds() const {
        DWORD total = 0;
        for (DWORD pause : pauses) total += pause;
        return total;
    }
    FileInformationSeam() {
        active() = this;
        g_seams.setFileInformation = set;
        g_seams.getFileInformation = get;
        g_seams.pauseWhileHeld = pause;
        g_seams.flushFileBuffers = flush;
    }
    ~FileInformationSeam() {
        g_seams.setFileInformation = NULL;
        g_seams.getFileInformation = NULL;
        g_seams.pauseWhileHeld = NULL;
        g_seams.flushFileBuffers = NULL;
        active() = NULL;
    }
};

// The path a FileRenameInfo call names, in the program's code page.
inline std::string renameTarget(LPVOID information) {
    const FILE_RENAME_INFO* rename = (const FILE_RENAME_INFO*)information;
    char path[MAX_PATH * 2] = {};
    WideCharToMultiByte(CP_ACP, 0, rename->FileName, (int)(rename->FileNameLength / sizeof(WCHAR)), path,
                        sizeof path - 1, NULL, NULL);
    return path;
}

// Refuses the call as the platform would, with error.
inline BOOL refuse(DWORD error) {
    SetLastError(error);
    return FALSE;
}
