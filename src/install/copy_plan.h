// Where each listed item's copy goes: one function that the install step
// carries out and that the disc checker reads, so that the checker's idea
// of the installation is the copy the setup makes.
#pragma once

#include "config/setup_state.h"

// One item's copy. Paths are shell path lists of one entry (double NUL).
struct CopyPlanItem {
    const InstallFileItem* item;
    bool isFolder;
    // A first folder item into an installDir that exists already: its
    // contents are copied into installDir (shellSource ends in \*).
    bool fillsInstallDir;
    char source[kPathSize];      // the item on the disc in the drive
    char shellSource[kPathSize]; // what the shell is given to copy
    char destination[kPathSize]; // where the shell is told to copy it
    char landed[kPathSize];      // where the item's contents stand afterwards
    // landed below installDir: empty when the item's contents fill
    // installDir itself, the folder's own name when it lands in a subfolder
    // of that name, the item's path for a file.
    char landedRelative[kPathSize];
};

enum CopyPlanOutcome {
    kCopyPlanned,
    kCopyPlanTooLong,      // a path would not fit its buffer
    kCopyPlanNoFolderName, // a later folder item whose path ends in a backslash: it has no name to land under
};

// The copy of an item (first: the type's first item), with its disc's root in the drive
// at sourceRoot. The item is classified by its attributes there, so the
// call belongs after its disc is in. installDirExists: whether installDir
// stands when this item is copied (a fresh installation: not before the
// first item; always after it). The shell makes a folder copied to a
// destination that does not exist into that destination, and puts it
// under its own name into one that does; a file goes to its full path.
CopyPlanOutcome planItemCopy(const InstallFileItem& item, bool first, const char* sourceRoot, const char* installDir,
                             bool installDirExists, CopyPlanItem* plan);

// Where the copy puts an item below installDir: "" for a first folder item,
// whose contents fill installDir itself; the last name of a later folder
// item, which lands in a folder of that name; the whole path of a file.
// Points into itemPath or at a constant.
const char* itemLandingName(const char* itemPath, bool first, bool isFolder);
