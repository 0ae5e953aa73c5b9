// Start-up and control: the pieces of the run sequence that tests call on
// their own.
#pragma once

#include <windows.h>

enum CommandLineResult {
    kCommandLineOk,
    kCommandLineUnexpectedCharacter, // error (1)
    kCommandLineUnknownOption,       // error (2)
    kCommandLineBadSelfDelete,       // error (/d)
};

struct CommandLineOptions {
    bool autoAdvance;
    bool selfDelete;
};

// Scans the argument text. Options seen before an error keep their effect,
// so a /d given before a bad option still removes the executable.
CommandLineResult parseCommandLine(const char* text, CommandLineOptions* options);
// The message box text of a command-line error.
const char* commandLineErrorText(CommandLineResult result);

// Scans A: to Z: for a CD/DVD drive whose SETUP.INI names the expected
// title, and makes it the source (useDiscAt). False when no drive has it.
bool findSourceDisc();
// True when the SETUP.INI at setupIniPath names exactly this GameTitle
// (byte for byte, so case counts).
bool discNamesTitle(const char* setupIniPath, const char* title);

// Shows and brings to the front a running copy of this setup or the
// running game. True when one was found.
bool activateRunningInstance();

// Takes the edition's named object that only one setup of the session
// holds, for the rest of the process. False when another setup holds it.
bool takeSetupLock();
// For a setup that did not get the object: waits a bounded time for a
// window of the setup that holds it (its wizard, the disc prompt, a box)
// and brings that to the front.
void activateFirstSetup();

bool launchInstalledGame();

// Before a step after the wizard that reads from the main disc: when the
// setup runs from the source disc's drive (or, with workingFolderCounts,
// its working folder lies there), waits with the disc prompt until the
// main disc is back in the drive. False when the player gave up.
bool mainDiscBackFor(bool workingFolderCounts);

// Starts the follow-up program named by ExecApp, if any.
void startFollowUpProgram();

// DirectXSetupA results that the run itself looks at.
enum : int {
    DSETUPERR_SUCCESS_RESTART = 1,
    DSETUPERR_SUCCESS = 0,
    DSETUPERR_UNKNOWNOS = -11,   // also: no library or no entry point
    kDirectXStepSkipped = -1000, // the main disc was not given back
};
// Calls DirectXSetupA of dsetup.dll, loaded for this call alone.
int runDirectXSetup(HWND owner, char* rootPath, DWORD flags);
// Runs the DirectX setup on the folder directx beside the executable and
// shows its outcome; returns the result.
int runDirectXStep();

// Starts a hidden script that deletes the module's file once the setup has
// ended. Nothing is reported when it cannot.
void writeSelfRemovalScript(HINSTANCE module);

// Requests a restart of Windows (the result is not examined).
void restartWindows();

// Restricts the search for libraries loaded later to the system folder;
// called first thing, before anything loads one.
void restrictLibrarySearch();
// Loads the library at this full path, through the stand-in a test put
// into loadLibrary when there is one.
HMODULE loadLibraryAt(const char* path);
// A library of the system folder, loaded by its full path; NULL when it
// cannot be loaded.
HMODULE loadSystemLibrary(const char* name);
// The system timer's millisecond count (timeGetTime).
DWORD readSystemTimer();
// Registers the progress bar's window class from the system folder's
// comctl32.dll, kept loaded for the dialog; false when it cannot.
bool registerProgressBarClass();

int runSetup(HINSTANCE instance, const char* arguments);
