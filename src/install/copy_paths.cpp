#include "install/install.h"

#include "common/common.h"

bool composeCopyPathsFrom(const char* sourceRoot, const char* itemPath, const char* installDir,
                          char (&source)[kPathSize], char (&destination)[kPathSize], bool* isFolder) {
    // SHFileOperationA reads pFrom and pTo as lists up to a double NUL; a
    // single NUL would let it take whatever follows in the buffer as further
    // paths.
    if (!copyPath(source, sourceRoot) || !joinPath(source, itemPath) || !copyPath(destination, installDir))
        return false;
    // Classified only now, with the item's disc in the drive. A source that
    // cannot be found counts as a folder, so the shell fails without an
    // error box of its own and the setup's message names the item.
    DWORD attributes = GetFileAttributesA(source);
    *isFolder = attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY);
    return *isFolder || joinPath(destination, itemPath);
}
