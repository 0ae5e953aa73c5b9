// Stands in for SHFileOperationA through the program's shellFileOperation
// seam and records what each call was given: the function, the flags, the
// owner and both path lists with their terminating NULs.
#pragma once

#include "common/seams.h"
#include "common/sizes.h"

#include <shellapi.h>

#include <string>
#include <vector>

struct RecordedShellOperation {
    UINT function;
    FILEOP_FLAGS flags;
    HWND owner;
    std::string from; // the list as the shell reads it, both NULs included
    std::string to;   // empty for no list
};

struct ShellOperationRecorder {
    std::vector<RecordedShellOperation> calls;
    int result = 0;
    bool abort = false; // reports an operation the user aborted

    // A list is read as the shell reads it: up to the first double NUL, but
    // never past limit (the buffer's size where the test knows it).
    static std::string listBytes(const char* list, size_t limit = kPathSize) {
        if (list == NULL) return "";
        std::string bytes;
        for (size_t i = 0; i < limit; ++i) {
            bytes += list[i];
            if (i > 0 && list[i] == '\0' && list[i - 1] == '\0') break;
        }
        return bytes;
    }
    static ShellOperationRecorder*& active() {
        static ShellOperationRecorder* recorder = NULL;
        return recorder;
    }
    static int WINAPI record(LPSHFILEOPSTRUCTA operation) {
        ShellOperationRecorder* self = active();
        self->calls.push_back({operation->wFunc, operation->fFlags, operation->hwnd, listBytes(operation->pFrom),
                               listBytes(operation->pTo)});
        operation->fAnyOperationsAborted = self->abort;
        return self->result;
    }
    ShellOperationRecorder() {
        active() = this;
        g_seams.shellFileOperation = record;
    }
    ~ShellOperationRecorder() {
        g_seams.shellFileOperation = NULL;
        active() = NULL;
    }
};

// A shell path list of one entry.
inline std::string oneEntryList(const std::string& path) {
    return path + std::string(2, '\0');
}
