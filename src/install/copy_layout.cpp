/*
 * Gives an item's path below installDir: files keep their listed path, the first item's folder
 * spills its contents there, later folders keep only their own name.
 */
#include "install/install.h"

#include "install/embedded_update.h"

const char* itemLandingName(const char* itemPath, bool first, bool isFolder) {
    if (!isFolder) return itemPath;
    if (first) return "";
    return itemPath + memberNameOffset(itemPath);
}
