#include "install/install.h"

#include "common/seams.h"
#include "config/setup_state.h"

#include <shellapi.h>

int runShellFileOperation(SHFILEOPSTRUCTA* operation) {
    if (g_seams.shellFileOperation != NULL) return g_seams.shellFileOperation(operation);
    return SHFileOperationA(operation);
}

int copyWithShell(HWND owner, const char* source, const char* destination, bool isFolder) {
    SHFILEOPSTRUCTA operation = {};
    operation.hwnd = owner;
    operation.wFunc = FO_COPY;
    operation.pFrom = source;
    operation.pTo = destination;
    // The shell's own error box explains a failed file copy; for a folder
    // the setup's message names the listed item instead.
    operation.fFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR;
    if (isFolder) operation.fFlags |= FOF_NOERRORUI;
    int result = runShellFileOperation(&operation);
    // An abort through the progress window may come with any return code.
    if (operation.fAnyOperationsAborted) {
        g_state.autoAdvance = false;
        return 2;
    }
    if (result != 0) {
        g_state.autoAdvance = false;
        return 1;
    }
    // Files copied from a disc are read-only; a copied file item is made
    // writable so that later updates can replace it.
    SetFileAttributesA(destination, FILE_ATTRIBUTE_NORMAL);
    return 0;
}
