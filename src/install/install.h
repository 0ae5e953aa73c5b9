// The installation engine: the install step and its sub-steps.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "config/setup_state.h"

// The wizard's third Next: checks the destination, copies the chosen type
// and runs the sub-steps below; ends on the finish page, on the page with a
// message, or with the dialog ended after a rollback.
void runInstallStep(HWND dialog);

// One shell copy with the program's flags: 0 success, 1 error, 2 aborted.
// source and destination are path lists of one entry (double-NUL ended).
int copyWithShell(HWND owner, const char* source, const char* destination, bool isFolder);
// copyWithShell on a worker thread, with the same result, while the
// wizard's thread answers its messages (the page is repainted and can be
// moved) and moves the page's bar to what stands at landed (the plan's
// landing of the item) as part of progress. The shell's own windows keep
// the wizard as their owner.
struct CopyProgress;
int copyWithShellAnswering(HWND dialog, const char* source, const char* destination, bool isFolder, const char* landed,
                           const CopyProgress& progress);
// SHFileOperationA, or the stand-in a test put into shellFileOperation.
int runShellFileOperation(SHFILEOPSTRUCTA* operation);
// The two path lists of one item's copy, each double-NUL terminated: the
// item on the disc, and installDir for a folder (which the shell copies as
// installDir, or into it once it exists) or installDir joined with the
// item for a file. isFolder tells which the source is; a source that cannot
// be found counts as a folder. False when a path would not fit. The item
// lies on the disc whose root is sourceRoot.
bool composeCopyPathsFrom(const char* sourceRoot, const char* itemPath, const char* installDir,
                          char (&source)[kPathSize], char (&destination)[kPathSize], bool* isFolder);

// The look before a copy replaces files of an earlier installation: Wine's
// shell leaves a file that a running game holds in place and reports
// success, which would leave the game half new and half old. False when a
// file the item's copy would replace (a file of its source listing whose
// destination exists) is held by another program past the wait a rename
// gives a file. replacesFiles, when given: whether the copy replaces any
// file of an earlier installation (looked at up to the first held one).
bool itemFilesReplaceable(const InstallFileItem& item, const char* installDir, bool first, bool* replacesFiles = NULL);
// Where the check file of a disc is looked for: sourceRoot joined with its
// DiskCheckFile. A disc without one (or out of range) is never asked for.
enum DiscCheckPath { kDiscHasNoCheckFile, kDiscCheckPathTooLong, kDiscCheckPathComposed };
DiscCheckPath composeDiscCheckPath(int32_t disc, char (&checkPath)[kPathSize]);
// True when the check file of the disc is found (or the disc has none).
bool discInDrive(int32_t disc);
// The disc prompt for that disc, owned by the wizard while it is open.
// False when the player gave up (Cancel).
bool askForDisc(int32_t disc);
// Looks at every item of the type whose disc is in the drive, marking each
// in checked, and, when given, in replacesFiles whether its copy replaces
// files; the index of the first item with a held file, or -1.
int findHeldItem(const InstallType& type, const char* installDir, bool (&checked)[kMaxInstallItems],
                 bool (*replacesFiles)[kMaxInstallItems] = NULL);

// The files besides the copy that the run writes over, looked at before
// the first copy as the copied files are: the corrected files of the
// update's list for the chosen type (readCorrectedFileList) and the
// Start-menu shortcuts, and an earlier run's Play task (kShortcutHeld).
// Each is renamed over its name or deleted, which a program that holds the
// old file without sharing its deletion refuses; one held past the wait
// stops the step before anything is copied.
enum HeldWrite { kNothingHeld, kCorrectedFileHeld, kShortcutHeld };
HeldWrite findHeldWrittenFile(const char* installDir);

// The files of one item and their bytes, as a walk of the item counts them.
struct CopyTally {
    uint64_t bytes;
    uint32_t files;
};
// Counts the item at source (a folder with everything below it, or one
// file) before the shell copies it. False when it cannot be read whole.
bool measureCopySource(const char* source, bool isFolder, CopyTally* measured);
// After the shell reported success: true only when everything of the item
// stands at landed (the folder the item's contents went to, or the file's
// destination) with the sizes and last-write times it has at source (the
// shell keeps a copied file's time), and source still holds
// what measureCopySource counted. Wine's SHFileOperationA returns 0 on a
// full or read-only drive with files missing or cut, so its result alone
// does not show a whole copy. replacedFiles: the copy was to replace files
// of an earlier installation; each file must then show the bytes it has at
// source, since Wine's shell keeps a file another program holds and size,
// time and count cannot tell it from the new one.
bool copyArrivedWhole(const char* source, bool isFolder, const char* landed, const CopyTally& measured,
                      bool replacedFiles = false);
// Whether path holds what a folder walk found as entry: a folder, or a file
// of its size and last-write time. The check of the copy asks this of each
// name joined below landed; a name that the system code page cannot write,
// or that it gives back as other characters, holds nothing there.
bool standsAsEntry(const char* path, const struct _WIN32_FIND_DATAA& entry);

bool queryFreeSpace(const char* root, uint64_t* freeAvailable, uint64_t* totalBytes, uint64_t* totalFree);

// Start-menu folder and shortcuts. False when the Programs folder cannot
// be read or a shortcut cannot be written.
bool createStartMenuShortcuts(HWND dialog);
bool readProgramsFolder();
// programsFolder joined with GameDir; false when it would not fit.
bool composeStartMenuFolder(char (&folder)[kPathSize]);
// Only the lower-case scheme counts as a web address; HTTP:// and https://
// name files of the installation.
bool isWebAddress(const char* target);
// A target that is a web address gives a .url.
bool isWebShortcut(const ShortcutSpec& shortcut);
// The shortcut's file below startMenuFolder, with .url or .lnk; false
// when it would not fit.
bool composeShortcutPath(const char* startMenuFolder, const ShortcutSpec& shortcut, char (&linkPath)[kPathSize]);
void openFolderWindow(const char* folder);
HRESULT createLinkShortcut(const char* linkPath, const char* description, const char* targetPath, const char* iconPath);
HRESULT createUrlShortcut(const char* linkPath, const char* address);

// Game Explorer: the probe at start-up, the registration with its Play
// task in the install step, the removal in the rollback.
// The game definition binary, in installDir, that the game is registered
// from.
inline constexpr char kGameDefinitionFile[] = "setup.dll";
bool probeGameExplorer();
void registerWithGameExplorer(HWND dialog);
HRESULT addGameToExplorer(GUID* instanceId);
HRESULT removeGameFromExplorer(GUID instanceId);
void createPlayTask(HWND dialog);
// The folder of the instance's Play task: the local application-data
// folder, Microsoft\Windows\GameExplorer, the id, PlayTasks\0\.
bool composePlayTaskFolder(HWND owner, const GUID& instanceId, char (&folder)[kPathSize]);
// The WMI games list: takes the id of the last game named title. The
// status is that of the last COM or WMI call.
HRESULT lookUpGameInstanceId(const char* title, GUID* instanceId);
// An InstanceID in the 38-unit registry form into the GUID's bytes; false,
// leaving instanceId alone, for any other length or form.
bool parseGameInstanceId(const WCHAR* text, UINT length, GUID* instanceId);

// Registry records of the installed game.
bool writeProductKey();
bool writeUninstallKey();
void findDefaultInstallRoot();

// The corrected files carried in the executable's own archive.
int applyEmbeddedUpdate();
// The update's list for the chosen type into updateItems, read before the
// copy without a message: a failure is the update step's to report, after
// the copy. False (and no items) when the list cannot be read.
bool readCorrectedFileList();

// What this run made outside installDir (Start-menu folder and shortcuts,
// the Play task and its folders, the company folder), recorded when it was
// made, and its removal by the rollback. recordMadeItem notes an item that
// has just been made; makeRecordedDirectoryTree is makeDirectoryTree that
// notes every folder it made; removeMadeItems removes, the last made
// first, every noted item that still stands as it was made (a folder only
// when it is empty) and may be called again for what stayed.
bool recordMadeItem(const char* path);
int makeRecordedDirectoryTree(const char* path);
void removeMadeItems();

// Keeps the id of the registration in the game's key at once, before the
// Play task and the records, so that a run ended from outside leaves it
// for the next run to find.
bool recordGameInstanceId();
// The id the game's key holds, an installation's or a leftover's.
bool readKeptGameInstanceId(GUID* instanceId);
// A registration that a run ended between Game Explorer's AddGame and the
// keeping of its id left: no record names it. Every registration of this
// installation (its game definition binary in installDir, registered for
// installDir) whose id is not kept goes, with whatever Play task it has.
void removeUnkeptRegistrations();
// The Play task of an instance, made by an earlier run: Play.lnk when it
// reads as a shell link, then its folders when they are empty.
void removeLeftoverPlayTask(const GUID& instanceId);
// A Play task of this installation's game whose instance Game Explorer
// has no record of: a power cut lost the registration and the kept id
// with the rest of the run's registry writes, and kept the file. It goes,
// as a leftover's does; one that leads to another program stays.
void removeUnnamedPlayTasks();

// Undoes what the installation registered and ends the wizard with -1.
void rollBackInstallation(HWND dialog, const char* pendingMessage);
// Deletes installDir after an interrupted wizard, but only when this run's
// copying created it.
void removeInstallDirectory();
