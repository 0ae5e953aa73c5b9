// Drives the real SETUP.EXE from a second program in the same Wine prefix:
// starts it, reads and presses its windows, prepares the discs it finds and
// inspects what it left behind. All texts are code page 932 bytes, as the
// setup itself sees them. Waits take a timeout in milliseconds and poll for
// an event (a window, a text, a file, the process's end); the timeouts only
// bound a setup that has gone wrong, so they are generous: a busy machine
// stretches every step.
//
// Nothing here depends on the test framework: a broken expectation of the
// driver itself (a setup that never ends, a window that cannot be read) is
// passed to reportDriverFailure, which the test program defines (the
// GoogleTest build turns it into a test failure, the sample watcher prints it).
#pragma once

#include "windows_paths.h"

#include <windows.h>

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace e2e {

// The bound of every wait for something the setup is expected to do.
enum : DWORD { kEventTimeoutMs = 60000 };

void reportDriverFailure(const std::string& what);

// ---------------------------------------------------------------- paths
// The built SETUP.EXE, Z:\ form.
std::string setupExePath();
// The Windows path of the folder behind CD drive letter 'D', 'E' or 'F'.
std::string discFolder(char drive);
// A folder next to the drive folders where a disc can be prepared before it
// is inserted with swapDisc (created on first use).
std::string spareDiscFolder(const std::string& name);
// Parent-joins with exactly one backslash.
std::string joinWindowsPath(const std::string& folder, const std::string& name);

// ------------------------------------------------------------- processes
struct SetupStart {
    std::string program;       // empty: the built SETUP.EXE; else another edition's
    std::string arguments;     // the text after the program's name
    std::string copyTo;        // run a copy of the program at this path (for /d)
    std::string workingFolder; // empty: the driver's own
    bool suspended = false;    // leave its thread suspended until resumeSetup
    bool debugged = false;     // start it under the driver as its debugger (debugOutput)
    // With debugged: the driver ends the setup (TerminateProcess, exit code
    // kEndedAtKillPoint) the moment its thread enters the setup's own
    // function of this name for the killAtHit-th time, before the function
    // does anything: a run ended from outside at that exact point of the
    // installation. The name is the function's (C++ name, no signature),
    // found in the executable's symbol table. Empty: never.
    std::string killAtFunction;
    int killAtHit = 1;
    // Set as well: from that moment on, the setup is ended instead as its
    // own code calls the system's function killAtCall (one the setup
    // imports, RegSetValueExA) with killAtCallText as the second argument
    // (the value's name), before the call does anything.
    std::string killAtCall;
    std::string killAtCallText;
    // With debugged, in place of killAtFunction: the driver stops the setup
    // the moment its thread first enters this function of its own, and lets
    // it go on at resumeFromPause. Empty: never.
    std::string pauseAtFunction;
    // Or, when not -1, with this number as the second argument
    // (SetFileInformationByHandle asked for FileRenameInfo).
    int killAtCallNumber = -1;
};
enum : int { kEndedAtKillPoint = 77 };

struct DebugSession;

// One started setup. Every process it starts itself (the removal script;
// the game, the follow-up program and the Explorer where it starts them
// directly) belongs to the same job; what the desktop's shell starts for
// it does not. The destructor ends whatever of either still runs.
struct SetupProcess {
    HANDLE process = NULL;
    HANDLE job = NULL;
    HANDLE thread = NULL; // the main thread, which runs the wizard
    DWORD id = 0;
    DWORD threadId = 0;
    std::string exePath;
    DebugSession* debug = NULL; // set when started with debugged
    SetupProcess() = default;
    SetupProcess(const SetupProcess&) = delete;
    SetupProcess& operator=(const SetupProcess&) = delete;
    ~SetupProcess();
};

// Starts SETUP.EXE; false (reported) when it cannot be started.
bool startSetup(SetupProcess& setup, const SetupStart& start);
bool startSetup(SetupProcess& setup, const std::string& arguments);
void resumeSetup(SetupProcess& setup);
// The texts the setup wrote with OutputDebugString so far, in order, as a
// debugger receives them (Wine delivers them in the code page). Only for a
// setup started with debugged.
std::vector<std::string> debugOutput(const SetupProcess& setup);
// True once a setup started with pauseAtFunction stands at the entry of
// that function; false after the timeout (or when it ended first).
bool waitForPause(const SetupProcess& setup, DWORD timeoutMs = kEventTimeoutMs);
// Lets a setup stopped at pauseAtFunction go on.
void resumeFromPause(const SetupProcess& setup);
bool isRunning(const SetupProcess& setup);
// The command lines (code page 932) of the running processes that the
// setup started itself, as those processes received them.
std::vector<std::string> childCommandLines(const SetupProcess& setup);
// The command lines of every other process of the prefix (programs that the
// desktop's shell started for the setup are not its children).
std::vector<std::string> prefixCommandLines();
// The running process that the setup started itself with this command line,
// as a handle to wait on (the caller closes it); NULL when there is none.
HANDLE openChildProcess(const SetupProcess& setup, const std::string& commandLine);
// Ends the setup and every process of its job.
void terminateSetup(SetupProcess& setup);
enum : int { kExitTimedOut = -1000 };
// The exit code, or kExitTimedOut after the setup (and its job) has been
// ended and the failure reported.
int waitForExit(SetupProcess& setup, DWORD timeoutMs = 2 * kEventTimeoutMs);

// --------------------------------------------------------------- windows
// Visible top-level windows of the process, in Z order.
std::vector<HWND> topLevelWindows(DWORD processId);
std::string windowClass(HWND window);
// WM_GETTEXT sent with a timeout, so a hung setup cannot hang the driver.
std::string windowText(HWND window);

// The wizard: a top-level "#32770" window of the process with control 1001.
// NULL when none appeared in time (not reported: tests assert on it).
HWND waitForWizard(const SetupProcess& setup, DWORD timeoutMs = kEventTimeoutMs);
HWND findWizard(DWORD processId);

std::string controlText(HWND dialog, int id);
bool controlVisible(HWND dialog, int id);
bool controlEnabled(HWND dialog, int id);
// BST_CHECKED, BST_UNCHECKED, or -1 when the control does not exist.
int checkState(HWND dialog, int id);
// Posts WM_COMMAND (id, BN_CLICKED) as a click on the control would.
void pressButton(HWND dialog, int id);
// A key pressed and released, posted to the control of the window's thread
// that has the focus (the window itself when none has it), so that the
// dialog manager handles it as it handles a real key.
void pressKey(HWND window, UINT virtualKey);
// WM_SYSCOMMAND SC_CLOSE, as the close box or Alt+F4 give it; returns when
// the window has handled it (whatever it posted in turn is still queued).
void sendCloseCommand(HWND window);
// WM_SETTEXT on an edit control: one EN_CHANGE.
void setEditText(HWND dialog, int id, const std::string& text);
// One WM_CHAR per character (double-byte characters whole), so EN_CHANGE
// fires after each of them.
void typeText(HWND dialog, int id, const std::string& text);
// True when the control's text equals expected within the time.
bool waitForControlText(HWND dialog, int id, const std::string& expected, DWORD timeoutMs = kEventTimeoutMs);
// Waits until the text differs from before; returns the new text, or
// before itself when it did not change in time.
std::string waitForControlTextChange(HWND dialog, int id, const std::string& before, DWORD timeoutMs = kEventTimeoutMs);
// Waits until everything already queued for the dialog's thread has been
// handled, and what that posted in turn: the positive event after which a
// test may state that something did not happen (no box, no page change).
// A modal box or browser the setup opened meanwhile stays open, so it is
// still there to be found afterwards. False (reported) when the dialog
// went away or did not catch up in time.
bool settleDialog(HWND dialog, DWORD timeoutMs = kEventTimeoutMs);
// Polls the condition until it holds; false when the time ran out.
bool waitUntil(bool (*condition)(void*), void* context, DWORD timeoutMs = kEventTimeoutMs);
template <typename Condition> bool waitUntil(Condition condition, DWORD timeoutMs = kEventTimeoutMs) {
    return waitUntil([](void* c) { return (*static_cast<Condition*>(c))(); }, &condition, timeoutMs);
}

// ---------------------------------------------------------- message boxes
enum class BoxIcon { None, Error, Warning, Question, Information, Other };
const char* boxIconName(BoxIcon icon);

struct MessageBoxInfo {
    HWND window = NULL;
    std::string text;
    std::string caption;
    BoxIcon icon = BoxIcon::None;
    std::vector<int> buttons; // visible ones among IDOK, IDCANCEL, IDYES, IDNO, in this order
    bool hasButtons(std::vector<int> expected) const;
};

// A top-level "#32770" window of the process whose static 65535 holds
// the text. False when none appeared in time (not reported).
bool waitForMessageBox(const SetupProcess& setup, MessageBoxInfo& box, DWORD timeoutMs = kEventTimeoutMs);
bool findMessageBox(DWORD processId, MessageBoxInfo& box);
// Reads text, caption, icon and buttons of a box window.
MessageBoxInfo describeMessageBox(HWND box);
// Presses the button and waits until the box has gone.
void answerMessageBox(const MessageBoxInfo& box, int buttonId);
// True when the setup ends without showing any further window (a box or
// the wizard); otherwise what describes the window that appeared. The
// setup is not ended; waitForExit gives its exit code afterwards.
bool endsWithoutWindow(const SetupProcess& setup, std::string* what = NULL, DWORD timeoutMs = 2 * kEventTimeoutMs);
// The same for message boxes alone, while the wizard, the shell's copy
// progress and the like may come and go (a run that walks on by itself).
bool endsWithoutMessageBox(const SetupProcess& setup, std::string* what = NULL, DWORD timeoutMs = 2 * kEventTimeoutMs);

// ------------------------------------------------------------ fixture discs
// Writes the bytes, creating missing folders above the file.
bool writeFileBytes(const std::string& path, const std::string& bytes);
bool makeFolders(const std::string& path);
// A 24-bit bottom-up bitmap of one colour (0xRRGGBB).
std::string bitmapBytes(int width, int height, uint32_t rgb);
bool writeBitmap(const std::string& path, int width, int height, uint32_t rgb);
// A folder holding files of the given sizes (names may contain folders).
bool makeFolderWithFiles(const std::string& folder, const std::vector<std::pair<std::string, uint64_t>>& files);

// SETUP.INI, section [SETUP], keys in order. The default is a complete,
// valid configuration for the built edition: one type "GAME" (the folder
// GAME), one banner BANNER.BMP, one shortcut, GameExe GAME.EXE.
struct SetupIni {
    std::vector<std::pair<std::string, std::string>> keys;
    SetupIni& set(const std::string& key, const std::string& value); // replaces or appends
    SetupIni& remove(const std::string& key);
    std::string value(const std::string& key) const; // empty when absent
    std::string text() const;
};
SetupIni defaultSetupIni();
// The title compiled into this edition (code page 932).
std::string expectedGameTitle();
// The caption of the wizard for the edition's title.
std::string wizardCaption();

// The built game definition binary, setup.dll (Z:\ form).
std::string gameDefinitionPath();

// Writes SETUP.INI into the folder and whatever files it names that are
// not there yet: each SetupBmp name as a 120x160 bitmap and each item of
// each InstallFiles%i as a folder with two small files and the game
// definition binary setup.dll, with which Game Explorer registers the game
// (a name with a dot in its last part becomes a file of 1000 bytes
// instead, one named setup.dll the game definition binary). Disc prefixes
// are honoured only as far as they are stripped.
bool writeDisc(const std::string& folder, const SetupIni& ini);
bool writeDisc(char drive, const SetupIni& ini);
// Takes the disc out of the drive: its folder moves aside and the drive
// is left empty. Returns where the old disc now lies (empty on failure).
std::string ejectDisc(char drive);
// Puts the prepared folder into the empty drive (the folder moves).
bool insertDisc(char drive, const std::string& preparedFolder);

// ------------------------------------------------------------- afterwards
bool fileExists(const std::string& path);
bool folderExists(const std::string& path);
// -1 when the file cannot be opened.
int64_t fileSize(const std::string& path);
// The whole file; false when it cannot be read.
bool readFileBytes(const std::string& path, std::string& bytes);
// Paths relative to folder of every file below it, sorted.
std::vector<std::string> listFiles(const std::string& folder);
// Waits until the file exists.
bool waitForFile(const std::string& path, DWORD timeoutMs = kEventTimeoutMs);

bool registryKeyExists(HKEY root, const std::string& subkey);
bool readRegistryString(HKEY root, const std::string& subkey, const std::string& name, std::string& value);
bool readRegistryDword(HKEY root, const std::string& subkey, const std::string& name, DWORD& value);
bool readRegistryBinary(HKEY root, const std::string& subkey, const std::string& name, std::string& bytes);
bool writeRegistryString(HKEY root, const std::string& subkey, const std::string& name, const std::string& value);
struct RegistryValue {
    std::string name;
    DWORD type;
    std::string data; // raw bytes as stored
};
std::vector<RegistryValue> registryValues(HKEY root, const std::string& subkey);

struct ShortcutInfo {
    std::string target, arguments, workingFolder, description, iconPath;
    int iconIndex = 0;
};
// Saves a .lnk to target, as another program's shortcut would be.
bool writeShortcut(const std::string& path, const std::string& target);
// Loads a .lnk through IShellLinkA and IPersistFile::Load.
bool readShortcut(const std::string& path, ShortcutInfo& info);
// The address of a .url, through IUniformResourceLocatorA.
bool readUrlShortcut(const std::string& path, std::string& url);

// The screen's pixels in the area (default: the whole screen) as 24-bit
// rows, bottom-up and padded to 4 bytes as a BMP file stores them; empty
// when they cannot be read.
std::string captureScreenRows(const RECT& area);
// The area (default: the whole screen) as a 24-bit BMP file.
bool saveScreenshot(const std::string& path, const RECT* area = NULL);

} // namespace e2e
