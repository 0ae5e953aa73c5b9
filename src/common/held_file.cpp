#include "common/common.h"
#include "common/seams.h"

enum : unsigned {
    // An antivirus or indexer opens a file the setup has just written and
    // holds it a moment without delete sharing; about five seconds of short
    // pauses outlast it, and a file held longer than that is taken for one
    // that cannot be written.
    kHeldFilePauseMs = 50,
    kHeldFilePauses = 100,
};

bool waitWhileHeld(DWORD error, unsigned* pauses) {
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION) return false;
    if (*pauses >= kHeldFilePauses) return false;
    ++*pauses;
    if (g_seams.pauseWhileHeld != NULL)
        g_seams.pauseWhileHeld(kHeldFilePauseMs);
    else
        Sleep(kHeldFilePauseMs);
    return true;
}
