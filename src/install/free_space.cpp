/*
 * Answers how much space a drive has, first through GetDiskFreeSpaceExA and, when that is absent
 * or fails, from the cluster counts of GetDiskFreeSpaceA. The looked-up address is kept in
 * g_seams, so later queries skip the lookup.
 */
#include "install/install.h"

#include "common/seams.h"

// GetDiskFreeSpaceExA is looked up at run time: the oldest systems the game
// supports lack it, and their GetDiskFreeSpaceA is the only answer there.
static bool lookUpGetDiskFreeSpaceEx(HMODULE* loaded) {
    *loaded = NULL;
    // No module is loaded on this path, so loaded stays NULL and the caller has nothing to free.
    if (g_seams.getDiskFreeSpaceExLookedUp) return g_seams.getDiskFreeSpaceEx != NULL;
    *loaded = LoadLibraryA("kernel32.dll");
    if (*loaded == NULL) return false;
    g_seams.getDiskFreeSpaceEx = (GetDiskFreeSpaceExAProc)(void*)GetProcAddress(*loaded, "GetDiskFreeSpaceExA");
    g_seams.getDiskFreeSpaceExLookedUp = true;
    return g_seams.getDiskFreeSpaceEx != NULL;
}

static bool queryClusterFreeSpace(const char* root, uint64_t* freeAvailable, uint64_t* totalBytes,
                                  uint64_t* totalFree) {
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) return false;
    // With 8 sectors of 512 bytes a cluster has 4096 bytes; 2,000,000 free clusters then make
    // 8,192,000,000 bytes, more than 32 bits hold, hence the widening before the multiplications
    // below.
    uint32_t bytesPerCluster = sectorsPerCluster * bytesPerSector;
    *freeAvailable = (uint64_t)freeClusters * bytesPerCluster;
    *totalBytes = (uint64_t)totalClusters * bytesPerCluster;
    if (totalFree != NULL) *totalFree = *freeAvailable;
    return true;
}

bool queryFreeSpace(const char* root, uint64_t* freeAvailable, uint64_t* totalBytes, uint64_t* totalFree) {
    HMODULE loaded;
    bool found = false;
    if (lookUpGetDiskFreeSpaceEx(&loaded)) {
        ULARGE_INTEGER available, total, free;
        if (g_seams.getDiskFreeSpaceEx(root, &available, &total, &free)) {
            *freeAvailable = available.QuadPart;
            *totalBytes = total.QuadPart;
            if (totalFree != NULL) *totalFree = free.QuadPart;
            found = true;
        }
    }
    if (!found) found = queryClusterFreeSpace(root, freeAvailable, totalBytes, totalFree);
    // Released only after the call through the pointer. The kept address stays good, since
    // kernel32 remains loaded for the life of the process.
    if (loaded != NULL) FreeLibrary(loaded);
    return found;
}
