#pragma once

// The one recursive walk of a folder tree: each entry to a visitor, with
// the entry's path in a bounded buffer and, for a walk that compares two
// trees, the same place below a mirror folder.

#include <windows.h>
#include <stddef.h>

// What the visitor tells the walk after an entry.
enum WalkStep {
    kWalkOn,   // go on, and into the entry where it is a folder whose paths fit
    kWalkPast, // go on, but not into this entry
    kWalkStop, // end the whole walk
};

struct WalkEntry {
    const WIN32_FIND_DATAA& found;
    int depth;                // 1 for the entries of the walked folder itself
    const char* path;         // folder\name; NULL where it would not fit MAX_PATH
    const char* mirrorFolder; // the listed folder's place below the mirror; NULL without a mirror
    const char* mirrorPath;   // the entry's place there; NULL without a mirror or where it would not fit
    size_t relativeLength;    // of the entry's path below the walked folder, also where path is NULL
};

typedef WalkStep (*WalkVisitor)(const WalkEntry& entry, void* context);
typedef BOOL (*ListingNext)(HANDLE search, WIN32_FIND_DATAA* found);

struct FolderWalk {
    WalkVisitor visit;
    void* context;
    const char* pattern; // what each listing asks for: "*", or "*.*"
    const char* mirror;  // the walked folder's place below the mirror, or NULL
    ListingNext next;    // NULL for FindNextFileA; a test's stand-in otherwise
    // A folder that cannot be listed, or whose listing ends before
    // ERROR_NO_MORE_FILES, ends the walk as not whole; without it such a
    // folder is passed over.
    bool wholeListings;
};

// Every entry below folder, depth first, each folder's entries in the order
// its listing gives them, "." and ".." left out. False when the visitor
// stopped the walk or, with wholeListings, a listing failed.
bool walkFolderTree(const char* folder, const FolderWalk& walk);
