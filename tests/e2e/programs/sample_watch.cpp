// Watches a run of SETUP.EXE for scripts/try-disc.sh: takes a screenshot
// of every page and box the setup shows, answers every box each time it
// appears, puts the disc the setup asks for into the drive (through the
// script, which alone can re-point it), ends a run that cannot go on with
// its reason, and then lists what the run left behind (installed files,
// Start-menu shortcuts, registry records, Game Explorer entries) and ends
// with a summary: lines "summary: ..." with the result, the exit code with
// its meaning and the counts of what it listed.
//
//   sample_watch.exe [--setup EXE] (--shots FOLDER | --no-shots | --interactive) [--timeout SECONDS]
//                    [--main-disc FOLDER] [--disc N=FOLDER...] [--type N] [--directx] [--listing FILE]
//                    [-- SETUP ARGUMENTS]
//   sample_watch.exe --report      (only the report, after a run by hand)
// EXE is the edition to run (default: the build's SETUP.EXE). FOLDER is the
// main disc, in drive D: at the start; N=FOLDER is disc N of the set. With
// --interactive the user answers the setup and the watcher only changes
// discs; --no-shots watches as without it but takes no pictures (the
// disc checker's trial, which needs none and would wait for a covered
// window to be raised). With --type the watcher walks the wizard as a player would
// (Next, type N on the type page, Finish), for a setup run without /a.
// With --directx it walks the wizard too (keeping the preselected type
// unless --type is given) and ticks the DirectX box where it is offered,
// which /a never does.
// The listing goes to FILE (UTF-8) when it is given. Exit code 0 when the setup installed completely, 1 when it did
// not, 2 when it could not be started or for a wrong command line.
//
// Output is UTF-8; the texts it reads are code page 932.
#include "driver/driver.h"
#include "programs/window_picture.h"
#include "resource_ids.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <set>

using namespace e2e;

namespace {

std::string utf8Of(const std::string& text) {
    int count = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), NULL, 0);
    std::vector<wchar_t> wide(count);
    MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), wide.data(), count);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, NULL, 0, NULL, NULL);
    std::string utf8(bytes, '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, &utf8[0], bytes, NULL, NULL);
    return utf8;
}

void say(const std::string& text) {
    std::string utf8 = utf8Of(text + "\n");
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), (DWORD)utf8.size(), &written, NULL);
}

// The listing of what the run left behind: into the listing file when
// there is one, else with the rest of the output.
std::string listingPath, listingText;

void list(const std::string& text) {
    if (listingPath.empty())
        say(text);
    else
        listingText += utf8Of(text + "\n");
}

const char* buttonName(int id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "Yes";
    case IDNO: return "No";
    }
    return "?";
}

// The text of a window of the setup without sending it a message: the
// setup's thread may be held in the page pacer, where it answers none.
std::string quietText(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// What a window shows, as far as it matters for telling pages apart. The
// shell's copy progress window changes its texts with every file, so only
// its presence counts.
std::string windowState(HWND window) {
    std::string state = windowClass(window) + "|" + quietText(window);
    if (windowClass(window) != "#32770") return state;
    bool wizard = GetDlgItem(window, 1001) != NULL;
    bool box = GetDlgItem(window, 0xFFFF) != NULL;
    if (!wizard && !box) return state;
    for (HWND child = GetWindow(window, GW_CHILD); child != NULL; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        state += "|" + std::to_string(GetDlgCtrlID(child)) + (IsWindowEnabled(child) ? "+" : "-") + quietText(child);
    }
    return state;
}

std::string screenState(DWORD processId) {
    std::string state;
    for (HWND window : topLevelWindows(processId)) state += windowState(window) + "\n";
    return state;
}

// The pictures of a run, each of the window it is named for and drawn by
// that window itself through the page pacer (window_picture.h), so that
// another program's window over the setup's, such as the Explorer the setup
// opens on the Start-menu folder, is not in it.
struct Watch {
    std::string shotsFolder;
    int shotCount = 0;
    static const int kMaxShots = 60;
    HANDLE pictureMapping = NULL;
    window_picture::Block* picture = NULL;
    HANDLE pictureDrawn = NULL;
    UINT pictureRequest = RegisterWindowMessageA(window_picture::kRequestMessageName);
    bool drawnByPacer = false; // the pacer is on the wizard's thread

    void openPictures() {
        using namespace window_picture;
        pictureMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, kCapacity, kBlockName);
        if (pictureMapping != NULL)
            picture = static_cast<Block*>(MapViewOfFile(pictureMapping, FILE_MAP_WRITE, 0, 0, kCapacity));
        pictureDrawn = CreateEventA(NULL, FALSE, FALSE, kDrawnEventName);
    }
    ~Watch() {
        if (picture != NULL) UnmapViewOfFile(picture);
        if (pictureMapping != NULL) CloseHandle(pictureMapping);
        if (pictureDrawn != NULL) CloseHandle(pictureDrawn);
    }

    bool wanted() const { return !shotsFolder.empty() && shotCount < kMaxShots; }
    std::string nextPath(const std::string& label) {
        char name[64];
        snprintf(name, sizeof name, "%02d-%s.bmp", ++shotCount, label.c_str());
        return joinWindowsPath(shotsFolder, name);
    }
    void clearPicture() {
        if (picture != NULL) picture->size = 0;
    }
    // The picture the pacer left in the shared block, as a file.
    bool savePicture(const std::string& path) {
        const DWORD room = window_picture::kCapacity - offsetof(window_picture::Block, bytes);
        if (picture == NULL || picture->size == 0 || picture->size > room) return false;
        return writeFileBytes(path, std::string(picture->bytes, picture->size));
    }

    // The page the pacer holds: it drew the page before it let it go.
    void takeHeldPage(const std::string& label) {
        if (!wanted()) return;
        std::string path = nextPath(label);
        if (savePicture(path)) say("screenshot " + path);
    }

    // WINDOW, of the setup's wizard thread, drawn on the watcher's request.
    // Only when it cannot be drawn (no pacer, a thread that does not take
    // its messages within the bound) is it taken from the screen, as the
    // output then says.
    void shoot(const std::string& label, HWND window) {
        if (!wanted()) return;
        std::string path = nextPath(label);
        const DWORD kDrawMs = 10000;
        clearPicture();
        ResetEvent(pictureDrawn);
        if (drawnByPacer && picture != NULL && PostMessageA(window, pictureRequest, 0, 0) &&
            WaitForSingleObject(pictureDrawn, kDrawMs) == WAIT_OBJECT_0 && savePicture(path)) {
            say("screenshot " + path);
            return;
        }
        RECT area = {}, screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (GetWindowRect(window, &area) && IntersectRect(&area, &area, &screen) && saveScreenshot(path, &area))
            say("screenshot " + path + " (from the screen: the window did not draw itself)");
    }

    // The whole screen, as the player sees it.
    void shootScreen(const std::string& label) {
        if (!wanted()) return;
        std::string path = nextPath(label);
        if (saveScreenshot(path, NULL)) say("screenshot " + path);
    }
};

std::string describeWizard(HWND wizard) {
    std::string text = "wizard [" + quietText(wizard) + "] " + quietText(GetDlgItem(wizard, 1001));
    // The edit box keeps its text where another process cannot read it
    // quietly; the preview beside it shows the destination.
    for (int id : {1009, 1005, 1006, 1007, 1008})
        if (controlVisible(wizard, id)) text += " / " + quietText(GetDlgItem(wizard, id));
    return text;
}

// The wizard's page, told from the controls it shows (one dialog serves
// all five pages).
std::string pageName(HWND wizard) {
    if (quietText(GetDlgItem(wizard, IDOK)) == "完了") return "finish";
    if (controlVisible(wizard, 1002)) return "destination";
    if (controlVisible(wizard, 1005)) return "type";
    if (!controlEnabled(wizard, IDOK)) return "installing";
    return "welcome";
}

// The page pacer (page_pacer.dll next to this program) on the wizard's
// thread holds every Next until the page has been taken, and every new
// text of the installing page until it has been painted and taken.
struct Pacer {
    HANDLE ready = CreateEventA(NULL, FALSE, FALSE, "SetupSamplePageReady");
    HANDLE taken = CreateEventA(NULL, FALSE, FALSE, "SetupSamplePageTaken");
    std::vector<HHOOK> hooks;
    bool attach(DWORD threadId) {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(NULL, path, MAX_PATH);
        std::string dll = path;
        dll = dll.substr(0, dll.find_last_of('\\') + 1) + "page_pacer.dll";
        HMODULE module = LoadLibraryA(dll.c_str());
        const struct {
            int type;
            const char* procedureName;
        } kinds[] = {{WH_GETMESSAGE, "pacerHook"}, {WH_CALLWNDPROCRET, "pacerTextHook"}};
        for (const auto& kind : kinds) {
            HOOKPROC procedure = module != NULL ? (HOOKPROC)(void*)GetProcAddress(module, kind.procedureName) : NULL;
            HHOOK hook = procedure != NULL ? SetWindowsHookExA(kind.type, procedure, module, threadId) : NULL;
            if (hook == NULL) {
                say("page pacer " + dll +
                    (module == NULL      ? " not loaded"
                     : procedure == NULL ? " without "
                                         : " not hooked: ") +
                    kind.procedureName + " (error " + std::to_string(GetLastError()) + ")");
                return false;
            }
            hooks.push_back(hook);
        }
        return true;
    }
    ~Pacer() {
        for (HHOOK hook : hooks) UnhookWindowsHookEx(hook);
        SetEvent(taken);
        CloseHandle(ready);
        CloseHandle(taken);
    }
};

std::string narrow(const std::wstring& wide) {
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), NULL, 0, NULL, NULL);
    std::string text(bytes, '\0');
    if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), &text[0], bytes, NULL, NULL);
    return text;
}

std::wstring widen(const std::string& text) {
    int count = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), NULL, 0);
    std::wstring wide(count, L'\0');
    if (count > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), &wide[0], count);
    return wide;
}

// The boxes the trial answers by their meaning, told apart by their texts
// (matched as UTF-16, where no trail byte can pass for a character).
bool endsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "「title」ディスク N を入れて下さい": N, else -1.
int promptedDiscNumber(const std::string& text) {
    std::wstring wide = widen(text);
    const std::wstring marker = L"」ディスク ", end = L" を入れて下さい";
    size_t at = wide.rfind(marker);
    if (!endsWith(wide, end) || at == std::wstring::npos) return -1;
    std::wstring digits = wide.substr(at + marker.size(), wide.size() - end.size() - at - marker.size());
    if (digits.empty() || digits.size() > 2) return -1;
    int number = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9') return -1;
        number = number * 10 + (c - L'0');
    }
    return number;
}

// "DVD-ROMドライブに「title」ゲームディスクを入れて下さい": the title, else false.
bool isGameDiscPrompt(const std::string& text, std::string* title) {
    std::wstring wide = widen(text);
    const std::wstring begin = L"DVD-ROMドライブに「", end = L"」ゲームディスクを入れて下さい";
    if (wide.compare(0, begin.size(), begin) != 0 || !endsWith(wide, end) || wide.size() < begin.size() + end.size())
        return false;
    *title = narrow(wide.substr(begin.size(), wide.size() - begin.size() - end.size()));
    return true;
}

std::string iniValue(const std::string& file, const char* key) {
    char value[1024] = {};
    GetPrivateProfileStringA("SETUP", key, "", value, sizeof value, file.c_str());
    return value;
}

// A folder as the engineer named it: Z:\a\b is /a/b.
std::string shownPath(const std::string& path) {
    if (path.size() < 3 || (path[0] != 'Z' && path[0] != 'z') || path[1] != ':' || path[2] != '\\') return path;
    std::string unix = path.substr(2);
    for (char& c : unix)
        if (c == '\\') c = '/';
    return unix;
}

// The set of discs the trial was given and the CD drive they go into. Only
// the script can re-point the drive (a symbolic link of the prefix): the
// watcher asks for a disc with a line "swap-disc KEY" on its output and
// waits until the drive shows that folder.
struct DiscSet {
    std::string drive = "D:\\";
    std::string mainFolder;             // in the drive at the start; the disc with SETUP.INI
    std::map<int, std::string> folders; // N=FOLDER

    std::string setupIni() const { return joinWindowsPath(mainFolder, "SETUP.INI"); }

    static bool identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        HANDLE handle =
            CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
        if (handle == INVALID_HANDLE_VALUE) return false;
        bool known = GetFileInformationByHandle(handle, &info) != FALSE;
        CloseHandle(handle);
        return known;
    }
    // The drive's root and the folder are the same directory (Wine gives
    // the unix inode as the file index).
    bool holds(const std::string& folder) const {
        BY_HANDLE_FILE_INFORMATION inDrive = {}, wanted = {};
        return identity(drive, inDrive) && identity(folder, wanted) && inDrive.nFileIndexLow == wanted.nFileIndexLow &&
               inDrive.nFileIndexHigh == wanted.nFileIndexHigh;
    }
    bool put(const std::string& key, const std::string& folder) {
        say("trial: " + (key == "main" ? "the main disc" : "disc " + key) + " (" + shownPath(folder) +
            ") goes into drive " + drive.substr(0, 2));
        say("swap-disc " + key);
        const DWORD kDiscChangeMs = 60000;
        DWORD began = GetTickCount();
        while (!holds(folder)) {
            if (GetTickCount() - began > kDiscChangeMs) return false;
            Sleep(50);
        }
        return true;
    }
};

// Why a run cannot go on, decided once; the setup is then led to its end.
struct Outcome {
    std::string reason;
    DWORD decidedAt = 0;
    bool endedByTrial = false;
    std::string firstMessage; // of the boxes that were not disc prompts
    void cannotGoOn(const std::string& why) {
        if (!reason.empty()) return;
        reason = why;
        decidedAt = GetTickCount();
        say("trial: the run cannot go on: " + why);
    }
};

// The answer to a box of the setup. Boxes are answered each time they
// appear; the disc prompts get the disc they ask for where the trial has
// it, and end the run where it has not.
int answerFor(const MessageBoxInfo& box, DiscSet& discs, Outcome& outcome, std::map<std::string, int>& seen,
              bool interactive) {
    bool has[8] = {};
    for (int id : box.buttons)
        if (id >= 0 && id < 8) has[id] = true;
    const int kRepeatLimit = 3;
    int repeats = ++seen[box.text];
    std::string title;
    int disc = promptedDiscNumber(box.text);
    if (disc >= 0 && has[IDCANCEL]) {
        if (!outcome.reason.empty()) return IDCANCEL;
        auto given = discs.folders.find(disc);
        std::string folder = given != discs.folders.end() ? given->second : discs.mainFolder;
        std::string key = given != discs.folders.end() ? std::to_string(disc) : "main";
        std::string checkKey = "DiskCheckFile" + std::to_string(disc);
        std::string checkFile = iniValue(discs.setupIni(), checkKey.c_str());
        if (discs.holds(folder)) {
            if (given != discs.folders.end())
                outcome.cannotGoOn("the setup asks for disc " + std::to_string(disc) + " while its folder " +
                                   shownPath(folder) + " is in the drive: its check file " + checkKey + " \"" +
                                   checkFile + "\" is not on it");
            else
                outcome.cannotGoOn("the setup asks for disc " + std::to_string(disc) +
                                   ", which the trial was not given (the disc that holds " + checkKey + " \"" +
                                   checkFile + "\"): give its folder or image as " + std::to_string(disc) + "=FOLDER");
            return IDCANCEL;
        }
        if (!discs.put(key, folder)) {
            outcome.cannotGoOn("drive " + discs.drive.substr(0, 2) + " did not change to " + shownPath(folder));
            return IDCANCEL;
        }
        return IDOK;
    }
    if (interactive) return 0;
    if (isGameDiscPrompt(box.text, &title) && has[IDCANCEL]) {
        outcome.cannotGoOn("the setup looks for a disc whose GameTitle is \"" + title +
                           "\" and finds none; the disc in the drive names \"" +
                           iniValue(discs.setupIni(), "GameTitle") +
                           "\" (give its title as TITLE to try an edition for it)");
        return IDCANCEL;
    }
    if (has[IDNO]) return IDNO; // do not restart Windows
    if (repeats > kRepeatLimit) {
        outcome.cannotGoOn("the box \"" + box.text + "\" keeps coming back (" + std::to_string(repeats) + " times)");
        if (has[IDCANCEL]) return IDCANCEL;
    }
    return has[IDOK] ? IDOK : box.buttons.empty() ? IDOK : box.buttons.front();
}

// Texts the install step leaves on its page when it stops there for the
// user to go Back; nobody will.
bool isStopText(const std::string& text) {
    for (const char* stop :
         {"指定されたパスが無効です。", "指定されたドライブが無効です。", "ディスク容量が足りません"})
        if (text == stop) return true;
    return false;
}

const char* exitCodeMeaning(DWORD code) {
    switch (code) {
    case 1: return "the wizard was finished, or the game or another copy of the setup was already there";
    case 0:
        return "the setup stopped: no disc, a command-line or configuration error, a missing file, Cancel or a "
               "failed installation";
    }
    return "not an exit code of the setup (it crashed)";
}

struct RunOptions {
    std::string program, shotsFolder, arguments;
    DWORD timeoutMs = 180000;
    bool interactive = false;
    int type = -1;            // >= 0: the watcher walks the wizard and chooses this type
    bool tickDirectX = false; // the watcher walks the wizard and ticks the DirectX box
};

// The file names of the programs running in the prefix, lower-cased.
std::set<std::string> runningPrograms() {
    std::set<std::string> names;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return names;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        std::string name = entry.szExeFile;
        if (name.empty()) continue; // a process Wine gives no image name
        CharLowerBuffA(&name[0], (DWORD)name.size());
        names.insert(name);
    }
    CloseHandle(snapshot);
    return names;
}

// Adds to `started` the programs running now that did not run before the
// setup: the follow-up program is started by the setup and outlives it.
void noteStarted(const std::set<std::string>& before, std::set<std::string>& started) {
    for (const std::string& name : runningPrograms())
        if (before.count(name) == 0) started.insert(name);
}

// One step of a walk through the wizard as a player makes it: the DirectX
// box ticked where it is shown (tickDirectX), the type asked for on the
// type page (type < 0: the one preselected), then Next (Finish on the
// finish page). Next is pressed once for each state of the screen; a tick
// and the choice of the type are looked at again until they have taken.
enum WalkStep { kStepTaken, kStepAgain, kNoSuchType };
bool ticked(HWND control, bool* known) {
    DWORD_PTR checked = 0;
    *known = SendMessageTimeoutA(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 1000, &checked) != 0;
    return checked == BST_CHECKED;
}
// walked: the pages Next was pressed on. While one page gives way to the
// next, the wizard shows for a moment the page before with some of its
// controls gone (the type page's choices appear one after another, after
// the welcome page's box went): a page already walked is such a moment,
// and pressing Next there would take the type page with its preselected
// type.
WalkStep walkWizard(HWND wizard, int type, bool tickDirectX, std::set<std::string>* walked) {
    if (!controlEnabled(wizard, IDOK)) return kStepTaken; // the installing page works by itself
    std::string page = pageName(wizard);
    if (page != "finish" && walked->count(page) > 0) return kStepTaken;
    HWND directX = GetDlgItem(wizard, IDC_DIRECTX);
    if (tickDirectX && directX != NULL && IsWindowVisible(directX) && IsWindowEnabled(directX)) {
        bool known = false;
        if (!ticked(directX, &known)) {
            if (known) PostMessageA(directX, BM_CLICK, 0, 0);
            return kStepAgain;
        }
    }
    if (type >= 0 && page == "type") {
        HWND choice = GetDlgItem(wizard, IDC_TYPE0 + type);
        if (choice == NULL || !IsWindowVisible(choice)) {
            // The page shows its choices one after another: only once the
            // first is there does a missing one mean the disc has no such
            // type.
            HWND first = GetDlgItem(wizard, IDC_TYPE0);
            return first != NULL && IsWindowVisible(first) ? kNoSuchType : kStepAgain;
        }
        bool known = false;
        if (!ticked(choice, &known)) {
            if (known) PostMessageA(choice, BM_CLICK, 0, 0);
            return kStepAgain;
        }
    }
    walked->insert(page);
    pressButton(wizard, IDOK);
    return kStepTaken;
}

// 0 when the setup installed completely, 1 when it did not, 2 when it
// could not be started.
int watchRun(const RunOptions& options, DiscSet& discs) {
    Watch watch;
    if (!options.interactive && !options.shotsFolder.empty()) {
        watch.shotsFolder = options.shotsFolder;
        watch.openPictures();
        makeFolders(options.shotsFolder);
    }
    const std::set<std::string> runningBefore = runningPrograms();
    std::set<std::string> started;
    SetupProcess setup;
    SetupStart start;
    start.program = options.program;
    start.arguments = options.arguments;
    start.suspended = true;
    if (!startSetup(setup, start)) return 2;
    Pacer pacer;
    bool paced = !options.interactive && pacer.attach(setup.threadId);
    watch.drawnByPacer = paced;
    if (!options.interactive && !paced) say("pages that pass quickly may be missed");
    resumeSetup(setup);
    say("started " + setup.exePath + " " + options.arguments);

    Outcome outcome;
    std::map<std::string, int> boxesSeen;
    std::string lastState, walkedState;
    std::set<std::string> walkedPages;
    DWORD lastChange = GetTickCount(), began = GetTickCount();
    // After its Cancel the trial gives the setup a generous minute to roll
    // back and end by itself; it usually takes a second.
    const DWORD kWaitingMs = 20000, kEndAfterStopMs = 60000;
    while (isRunning(setup)) {
        noteStarted(runningBefore, started);
        DWORD now = GetTickCount();
        if (!options.interactive && now - began > options.timeoutMs) {
            outcome.cannotGoOn("the setup did not end within " + std::to_string(options.timeoutMs / 1000) + " s");
            outcome.endedByTrial = true;
        }
        if (!outcome.reason.empty() && now - outcome.decidedAt > kEndAfterStopMs) outcome.endedByTrial = true;
        if (outcome.endedByTrial) {
            watch.shootScreen("ended-by-trial");
            terminateSetup(setup);
            break;
        }
        HWND wizard = findWizard(setup.id);
        if (paced && WaitForSingleObject(pacer.ready, 0) == WAIT_OBJECT_0) {
            // The wizard is about to leave a finished, painted page, or its
            // installing page has painted a new text; the pacer drew it.
            watch.takeHeldPage(wizard != NULL ? pageName(wizard) : "page");
            if (wizard != NULL) say(describeWizard(wizard));
            lastState = screenState(setup.id);
            lastChange = GetTickCount();
            SetEvent(pacer.taken);
            continue;
        }
        MessageBoxInfo box;
        if (findMessageBox(setup.id, box)) {
            // A box stays until answered.
            watch.shoot("box", box.window);
            say("box [" + box.caption + "] (" + boxIconName(box.icon) + ") " + box.text);
            int answer = answerFor(box, discs, outcome, boxesSeen, options.interactive);
            if (answer == 0) {
                // The user answers it; wait until it has gone.
                while (IsWindow(box.window) && isRunning(setup)) Sleep(50);
                continue;
            }
            if (outcome.firstMessage.empty() && promptedDiscNumber(box.text) < 0) outcome.firstMessage = box.text;
            say("  -> " + std::string(buttonName(answer)));
            answerMessageBox(box, answer);
            lastState.clear();
            lastChange = GetTickCount();
            continue;
        }
        std::string state = screenState(setup.id);
        if (state != lastState) {
            lastState = state;
            lastChange = GetTickCount();
            // The pacer takes the wizard's pages once painted; without it,
            // give a new state a moment to paint.
            if (!options.interactive && (!paced || wizard == NULL)) {
                Sleep(300);
                if (wizard != NULL)
                    watch.shoot(pageName(wizard), wizard);
                else
                    watch.shootScreen("window");
                if (wizard != NULL) say(describeWizard(wizard));
            }
            continue;
        }
        bool walking = options.type >= 0 || options.tickDirectX;
        if (wizard != NULL && walking && outcome.reason.empty() && state != walkedState) {
            WalkStep step = walkWizard(wizard, options.type, options.tickDirectX, &walkedPages);
            if (step != kStepAgain) walkedState = state;
            if (step == kNoSuchType) {
                outcome.cannotGoOn("the type page offers no type " + std::to_string(options.type));
                say("trial: pressing Cancel");
                pressButton(wizard, IDCANCEL);
            }
            Sleep(50);
            continue;
        }
        if (wizard != NULL && !options.interactive && outcome.reason.empty()) {
            std::string info = quietText(GetDlgItem(wizard, 1001)), stall;
            if (pageName(wizard) == "installing" && isStopText(info))
                stall = "the setup stopped on its installing page: " + info +
                        " (the destination is refused; the wizard waits for Back)";
            else if (controlEnabled(wizard, IDOK) && GetTickCount() - lastChange > kWaitingMs)
                stall = "the wizard waits for the user on its " + pageName(wizard) +
                        " page (run the setup with /a to walk through it)";
            if (!stall.empty()) {
                outcome.cannotGoOn(stall);
                say("trial: pressing Cancel");
                pressButton(wizard, IDCANCEL);
            }
        }
        Sleep(50);
    }
    DWORD code = 0;
    GetExitCodeProcess(setup.process, &code);
    if (!options.interactive) {
        // What the run started (the follow-up program, the Explorer) shows
        // up only after it ended.
        Sleep(2000);
        watch.shootScreen("after-exit");
    }
    noteStarted(runningBefore, started);
    for (const std::string& name : started) say("program started: " + name);
    // The prefix is fresh: no installed game and no other copy of the
    // setup, so exit code 1 means a finished wizard.
    bool complete = !outcome.endedByTrial && outcome.reason.empty() && code == 1;
    if (complete)
        say("summary: result: the installation is complete");
    else if (!outcome.reason.empty())
        say("summary: result: not installed: " + outcome.reason);
    else if (!outcome.firstMessage.empty())
        say("summary: result: not installed; the setup said: " + outcome.firstMessage);
    else
        say("summary: result: not installed");
    if (outcome.endedByTrial)
        say("summary: the trial ended the setup, so it has no exit code of its own");
    else
        say("summary: exit code " + std::to_string(code) + ": " + exitCodeMeaning(code));
    return complete ? 0 : 1;
}

std::string printable(const RegistryValue& value) {
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: return "\"" + std::string(value.data.c_str()) + "\"";
    case REG_DWORD: {
        DWORD number = 0;
        memcpy(&number, value.data.data(), value.data.size() < 4 ? value.data.size() : 4);
        return "dword " + std::to_string(number);
    }
    default: {
        std::string hex = "binary";
        char byte[4];
        for (unsigned char c : value.data) {
            snprintf(byte, sizeof byte, " %02x", c);
            hex += byte;
        }
        return hex;
    }
    }
}

// Each of these lists what it finds and gives the count.
int reportKey(HKEY root, const char* rootName, const std::string& subkey) {
    if (!registryKeyExists(root, subkey)) {
        list(std::string("registry ") + rootName + "\\" + subkey + ": none");
        return 0;
    }
    list(std::string("registry ") + rootName + "\\" + subkey + ":");
    std::vector<RegistryValue> values = registryValues(root, subkey);
    for (const RegistryValue& value : values) list("  " + value.name + " = " + printable(value));
    return (int)values.size();
}

int reportFolder(const char* what, const std::string& folder) {
    if (!folderExists(folder)) {
        list(std::string(what) + " " + folder + ": none");
        return 0;
    }
    list(std::string(what) + " " + folder + ":");
    std::vector<std::string> files = listFiles(folder);
    for (const std::string& file : files) {
        std::string path = joinWindowsPath(folder, file);
        std::string line = "  " + file + " (" + std::to_string(fileSize(path)) + " bytes)";
        size_t dot = file.find_last_of('.');
        std::string extension = dot == std::string::npos ? "" : file.substr(dot);
        ShortcutInfo link;
        std::string url;
        if (lstrcmpiA(extension.c_str(), ".lnk") == 0 && readShortcut(path, link))
            line += " -> " + link.target + (link.arguments.empty() ? "" : " " + link.arguments) +
                    (link.iconPath.empty() ? "" : ", icon " + link.iconPath);
        else if (lstrcmpiA(extension.c_str(), ".url") == 0 && readUrlShortcut(path, url))
            line += " -> " + url;
        list(line);
    }
    return (int)files.size();
}

// Wine's Game Explorer keeps the games it knows in the machine hive, one
// key per user and below it one per instance id, with the game's Title. It
// writes them in the machine's own registry view: on a 64-bit machine the
// 64-bit one, which this 32-bit watcher sees only when it asks for it (the
// setup's own records are in the 32-bit view, this program's own). A
// 32-bit machine ignores the flag.
int reportGameExplorer() {
    const std::string gameUx = "Software\\Microsoft\\Windows\\CurrentVersion\\GameUX";
    int found = 0;
    HKEY users;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, gameUx.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &users) == ERROR_SUCCESS) {
        char user[256];
        DWORD size = sizeof user;
        for (DWORD i = 0; RegEnumKeyExA(users, i, user, &size, NULL, NULL, NULL, NULL) == ERROR_SUCCESS; ++i) {
            HKEY games;
            if (RegOpenKeyExA(users, user, 0, KEY_READ, &games) == ERROR_SUCCESS) {
                char game[256];
                DWORD gameSize = sizeof game;
                for (DWORD j = 0; RegEnumKeyExA(games, j, game, &gameSize, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
                     ++j) {
                    std::string title;
                    readRegistryString(games, game, "Title", title);
                    list(std::string("Game Explorer game ") + game + ": \"" + title + "\"");
                    ++found;
                    gameSize = sizeof game;
                }
                RegCloseKey(games);
            }
            size = sizeof user;
        }
        RegCloseKey(users);
    }
    if (found == 0) list("Game Explorer games: none");
    char localAppData[MAX_PATH] = {};
    if (SHGetSpecialFolderPathA(NULL, localAppData, CSIDL_LOCAL_APPDATA, FALSE))
        reportFolder("Game Explorer tasks", joinWindowsPath(localAppData, "Microsoft\\Windows\\GameExplorer"));
    return found;
}

// What the run left behind, for the game that the disc's SETUP.INI names
// (the main disc's: the drive may hold another disc of the set by now).
void report(std::string disc) {
    for (char letter = 'A'; disc.empty() && letter <= 'Z'; ++letter) {
        std::string root = std::string(1, letter) + ":\\";
        if (GetDriveTypeA(root.c_str()) == DRIVE_CDROM && fileExists(root + "SETUP.INI")) disc = root + "SETUP.INI";
    }
    if (disc.empty() || !fileExists(disc)) {
        say("summary: no disc with SETUP.INI: nothing to report");
        return;
    }
    std::string company = iniValue(disc, "CompanyName"), gameDir = iniValue(disc, "GameDir");
    std::string gameKey = "Software\\" + company + "\\" + gameDir;
    int records = reportKey(HKEY_CURRENT_USER, "HKCU", gameKey);
    records +=
        reportKey(HKEY_LOCAL_MACHINE, "HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + gameDir);

    std::string installDir;
    if (!readRegistryString(HKEY_CURRENT_USER, gameKey, "InstPath", installDir)) {
        std::string programFiles = "C:\\Program Files";
        readRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                           programFiles);
        installDir = joinWindowsPath(joinWindowsPath(programFiles, company), gameDir);
    }
    int files = reportFolder("installation folder", installDir);
    std::string programs;
    int shortcuts = 0;
    if (readRegistryString(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                           "Programs", programs))
        shortcuts = reportFolder("Start-menu folder", joinWindowsPath(programs, gameDir));
    int games = reportGameExplorer();
    say("summary: " + std::to_string(files) + " file(s) in the installation folder " + installDir + ", " +
        std::to_string(shortcuts) + " Start-menu shortcut(s), " + std::to_string(records) + " registry record(s), " +
        std::to_string(games) + " Game Explorer game(s)");
}

} // namespace

namespace e2e {
void reportDriverFailure(const std::string& what) {
    say("driver: " + what);
}
} // namespace e2e

// Arguments in the system code page. The runtime's own argv splitting
// takes a trail byte 0x5C before a quote for an escape; the wide command
// line has no such bytes.
std::vector<std::string> arguments() {
    std::vector<std::string> result;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == NULL) return result;
    for (int i = 1; i < count; ++i) result.push_back(narrow(wide[i]));
    LocalFree(wide);
    return result;
}

int usage() {
    say("usage: sample_watch [--setup EXE] (--shots FOLDER | --no-shots | --interactive) [--timeout SECONDS]\n"
        "                    [--main-disc FOLDER] [--disc N=FOLDER...] [--type N] [--directx] [--listing FILE]\n"
        "                    [-- SETUP ARGUMENTS]\n"
        "       sample_watch --report");
    return 2;
}

int main() {
    RunOptions options;
    DiscSet discs;
    bool reportOnly = false, noShots = false;
    std::vector<std::string> args = arguments();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        bool value = i + 1 < args.size();
        if (option == "--setup" && value) {
            options.program = args[++i];
        } else if (option == "--shots" && value) {
            options.shotsFolder = args[++i];
        } else if (option == "--timeout" && value) {
            options.timeoutMs = (DWORD)atoi(args[++i].c_str()) * 1000;
        } else if (option == "--main-disc" && value) {
            discs.mainFolder = args[++i];
        } else if (option == "--disc" && value && args[i + 1].size() > 2 && args[i + 1][0] >= '0' &&
                   args[i + 1][0] <= '9' && args[i + 1][1] == '=') {
            ++i;
            discs.folders[args[i][0] - '0'] = args[i].substr(2);
        } else if (option == "--type" && value && args[i + 1].size() == 1 && args[i + 1][0] >= '0' &&
                   args[i + 1][0] <= '2') {
            options.type = args[++i][0] - '0';
        } else if (option == "--no-shots") {
            noShots = true;
        } else if (option == "--directx") {
            options.tickDirectX = true;
        } else if (option == "--listing" && value) {
            listingPath = args[++i];
        } else if (option == "--interactive") {
            options.interactive = true;
        } else if (option == "--report") {
            reportOnly = true;
        } else if (option == "--") {
            for (++i; i < args.size(); ++i) options.arguments += (options.arguments.empty() ? "" : " ") + args[i];
        } else {
            return usage();
        }
    }
    if (!discs.mainFolder.empty()) discs.mainFolder = joinWindowsPath(discs.mainFolder, "");
    int result = 0;
    if (!reportOnly) {
        if (options.shotsFolder.empty() && !options.interactive && !noShots) return usage();
        result = watchRun(options, discs);
        if (result == 2) return result;
    }
    report(discs.mainFolder.empty() ? "" : discs.setupIni());
    if (!listingPath.empty() && !writeFileBytes(listingPath, listingText))
        say("summary: the listing could not be written to " + listingPath);
    return result;
}
