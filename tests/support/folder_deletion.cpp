#include "folder_deletion.h"

#include <windows.h>
#include <shellapi.h>

bool deleteTree(const std::string& path) {
    // The shell takes a list of paths, each ended by a NUL and the list by a second.
    std::string list = path + '\0';
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = list.c_str();
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    SHFileOperationA(&operation);
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}
