// Watches a run of SETUP.EXE where nobody can answer it: takes a screenshot
// of every distinct window state the setup shows, answers its message
// boxes so that the run always ends, and then prints what the run left
// behind (installed files, Start-menu shortcuts, registry records).
//
//   sample_watch.exe [--setup EXE] --shots FOLDER [--timeout SECONDS] [-- SETUP ARGUMENTS]
//   sample_watch.exe --report      (only the report, after a run by hand)
// EXE is the edition to run (default: the build's SETUP.EXE).
//
// Output is UTF-8; the texts it reads are code page 932.
#include "driver/driver.h"

#include <shlobj.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <set>

using namespace e2e;

namespace {

void say(const std::string& text) {
    std::string line = text + "\n";
    int count = MultiByteToWideChar(CP_ACP, 0, line.data(), (int)line.size(), NULL, 0);
    std::vector<wchar_t> wide(count);
    MultiByteToWideChar(CP_ACP, 0, line.data(), (int)line.size(), wide.data(), count);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, NULL, 0, NULL, NULL);
    std::vector<char> utf8(bytes);
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, utf8.data(), bytes, NULL, NULL);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), (DWORD)utf8.size(), &written, NULL);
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

struct Watch {
    std::string shotsFolder;
    int shotCount = 0;
    static const int kMaxShots = 60;

    void shoot(const std::string& label) {
        if (shotCount >= kMaxShots) return;
        char name[64];
        snprintf(name, sizeof name, "%02d-%s.bmp", ++shotCount, label.c_str());
        std::string path = joinWindowsPath(shotsFolder, name);
        if (saveScreenshot(path)) say("screenshot " + path);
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

// The page pacer (page_pacer.dll next to this program) on the wizard's
// thread holds every Next until the page has been taken.
struct Pacer {
    HANDLE ready = CreateEventA(NULL, FALSE, FALSE, "SetupSamplePageReady");
    HANDLE taken = CreateEventA(NULL, FALSE, FALSE, "SetupSamplePageTaken");
    HHOOK hook = NULL;
    bool attach(DWORD threadId) {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(NULL, path, MAX_PATH);
        std::string dll = path;
        dll = dll.substr(0, dll.find_last_of('\\') + 1) + "page_pacer.dll";
        HMODULE module = LoadLibraryA(dll.c_str());
        HOOKPROC procedure = module != NULL ? (HOOKPROC)(void*)GetProcAddress(module, "pacerHook") : NULL;
        if (procedure != NULL) hook = SetWindowsHookExA(WH_GETMESSAGE, procedure, module, threadId);
        if (hook == NULL)
            say("page pacer " + dll + (module == NULL ? " not loaded" : procedure == NULL ? " without pacerHook" : " not hooked") +
                " (error " + std::to_string(GetLastError()) + ")");
        return hook != NULL;
    }
    ~Pacer() {
        if (hook != NULL) UnhookWindowsHookEx(hook);
        SetEvent(taken);
        CloseHandle(ready);
        CloseHandle(taken);
    }
};

int watchRun(const std::string& program, const std::string& shotsFolder, DWORD timeoutMs, const std::string& arguments) {
    Watch watch;
    watch.shotsFolder = shotsFolder;
    makeFolders(shotsFolder);
    SetupProcess setup;
    SetupStart start;
    start.program = program;
    start.arguments = arguments;
    start.suspended = true;
    if (!startSetup(setup, start)) return 2;
    Pacer pacer;
    if (!pacer.attach(setup.threadId)) say("pages that pass quickly may be missed");
    resumeSetup(setup);
    say("started " + setup.exePath + " " + arguments);

    std::string lastState;
    DWORD lastChange = GetTickCount(), began = GetTickCount();
    std::map<std::string, int> promptsSeen;
    const DWORD kStalledMs = 20000;
    while (isRunning(setup)) {
        if (GetTickCount() - began > timeoutMs) {
            say("the setup did not end within " + std::to_string(timeoutMs / 1000) + " s: ending it");
            watch.shoot("timed-out");
            terminateSetup(setup);
            break;
        }
        if (WaitForSingleObject(pacer.ready, 0) == WAIT_OBJECT_0) {
            // The wizard is about to leave a finished, painted page.
            Sleep(150);
            HWND wizard = findWizard(setup.id);
            watch.shoot("page");
            if (wizard != NULL) say(describeWizard(wizard));
            lastState = screenState(setup.id);
            lastChange = GetTickCount();
            SetEvent(pacer.taken);
            continue;
        }
        std::string state = screenState(setup.id);
        if (state != lastState) {
            // Let the new state paint before it is taken. A page that the
            // wizard is about to leave is the pacer's to take.
            Sleep(300);
            if (WaitForSingleObject(pacer.ready, 0) == WAIT_OBJECT_0) {
                SetEvent(pacer.ready);
                continue;
            }
            state = screenState(setup.id);
            if (state.empty() || state == lastState) {
                lastState = state;
                continue;
            }
            lastState = state;
            lastChange = GetTickCount();
            MessageBoxInfo box;
            HWND wizard = findWizard(setup.id);
            if (findMessageBox(setup.id, box)) {
                watch.shoot("box");
                int answer = IDOK;
                bool has[8] = {};
                for (int id : box.buttons) has[id] = true;
                if (has[IDNO]) answer = IDNO;  // do not restart Windows
                else if (has[IDCANCEL] && promptsSeen[box.text]++ > 0) answer = IDCANCEL;  // the disc will not come
                say("box [" + box.caption + "] (" + boxIconName(box.icon) + ") " + box.text + " -> " +
                    buttonName(answer));
                answerMessageBox(box, answer);
                continue;
            }
            watch.shoot(wizard != NULL ? "wizard" : "window");
            if (wizard != NULL) say(describeWizard(wizard));
            continue;
        }
        HWND wizard = findWizard(setup.id);
        if (wizard != NULL && GetTickCount() - lastChange > kStalledMs) {
            // A page that waits for the user: the automatic walk has stopped.
            say("the wizard waits on this page: pressing Cancel");
            pressButton(wizard, IDCANCEL);
            lastChange = GetTickCount();
        }
        Sleep(50);
    }
    DWORD code = 0;
    GetExitCodeProcess(setup.process, &code);
    // What the run started (the follow-up program, the Explorer) shows up
    // only after it ended.
    Sleep(2000);
    watch.shoot("after-exit");
    say("exit code " + std::to_string(code));
    return 0;
}

std::string iniValue(const std::string& file, const char* key) {
    char value[1024] = {};
    GetPrivateProfileStringA("SETUP", key, "", value, sizeof value, file.c_str());
    return value;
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

void reportKey(HKEY root, const char* rootName, const std::string& subkey) {
    if (!registryKeyExists(root, subkey)) {
        say(std::string("registry ") + rootName + "\\" + subkey + ": none");
        return;
    }
    say(std::string("registry ") + rootName + "\\" + subkey + ":");
    for (const RegistryValue& value : registryValues(root, subkey)) say("  " + value.name + " = " + printable(value));
}

void reportFolder(const char* what, const std::string& folder) {
    if (!folderExists(folder)) {
        say(std::string(what) + " " + folder + ": none");
        return;
    }
    say(std::string(what) + " " + folder + ":");
    for (const std::string& file : listFiles(folder)) {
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
        say(line);
    }
}

// Wine's Game Explorer keeps the games it knows in the machine hive, one
// key per user and below it one per instance id, with the game's Title.
void reportGameExplorer() {
    const std::string gameUx = "Software\\Microsoft\\Windows\\CurrentVersion\\GameUX";
    bool any = false;
    HKEY users;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, gameUx.c_str(), 0, KEY_READ, &users) == ERROR_SUCCESS) {
        char user[256];
        DWORD size = sizeof user;
        for (DWORD i = 0; RegEnumKeyExA(users, i, user, &size, NULL, NULL, NULL, NULL) == ERROR_SUCCESS; ++i) {
            HKEY games;
            std::string userKey = gameUx + "\\" + user;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, userKey.c_str(), 0, KEY_READ, &games) == ERROR_SUCCESS) {
                char game[256];
                DWORD gameSize = sizeof game;
                for (DWORD j = 0; RegEnumKeyExA(games, j, game, &gameSize, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
                     ++j) {
                    std::string title;
                    readRegistryString(HKEY_LOCAL_MACHINE, userKey + "\\" + game, "Title", title);
                    say(std::string("Game Explorer game ") + game + ": \"" + title + "\"");
                    any = true;
                    gameSize = sizeof game;
                }
                RegCloseKey(games);
            }
            size = sizeof user;
        }
        RegCloseKey(users);
    }
    if (!any) say("Game Explorer games: none");
    char localAppData[MAX_PATH] = {};
    if (SHGetSpecialFolderPathA(NULL, localAppData, CSIDL_LOCAL_APPDATA, FALSE))
        reportFolder("Game Explorer tasks", joinWindowsPath(localAppData, "Microsoft\\Windows\\GameExplorer"));
}

void report() {
    std::string disc;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string root = std::string(1, letter) + ":\\";
        if (GetDriveTypeA(root.c_str()) == DRIVE_CDROM && fileExists(root + "SETUP.INI")) {
            disc = root + "SETUP.INI";
            break;
        }
    }
    if (disc.empty()) {
        say("no disc with SETUP.INI: nothing to report");
        return;
    }
    std::string company = iniValue(disc, "CompanyName"), gameDir = iniValue(disc, "GameDir");
    std::string gameKey = "Software\\" + company + "\\" + gameDir;
    reportKey(HKEY_CURRENT_USER, "HKCU", gameKey);
    reportKey(HKEY_LOCAL_MACHINE, "HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + gameDir);

    std::string installDir;
    if (!readRegistryString(HKEY_CURRENT_USER, gameKey, "InstPath", installDir)) {
        std::string programFiles = "C:\\Program Files";
        readRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                           programFiles);
        installDir = joinWindowsPath(joinWindowsPath(programFiles, company), gameDir);
    }
    reportFolder("installation folder", installDir);
    std::string programs;
    if (readRegistryString(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                           "Programs", programs))
        reportFolder("Start-menu folder", joinWindowsPath(programs, gameDir));
    reportGameExplorer();
}

}  // namespace

namespace e2e {
void reportDriverFailure(const std::string& what) { say("driver: " + what); }
}  // namespace e2e

int main(int argc, char** argv) {
    std::string program, shots, arguments;
    DWORD timeoutMs = 180000;
    bool reportOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--setup" && i + 1 < argc) {
            program = argv[++i];
        } else if (option == "--shots" && i + 1 < argc) {
            shots = argv[++i];
        } else if (option == "--timeout" && i + 1 < argc) {
            timeoutMs = (DWORD)atoi(argv[++i]) * 1000;
        } else if (option == "--report") {
            reportOnly = true;
        } else if (option == "--") {
            for (++i; i < argc; ++i) arguments += (arguments.empty() ? "" : " ") + std::string(argv[i]);
        } else {
            say("usage: sample_watch [--setup EXE] --shots FOLDER [--timeout SECONDS] [-- SETUP ARGUMENTS] | --report");
            return 2;
        }
    }
    if (!reportOnly) {
        if (shots.empty()) {
            say("usage: sample_watch [--setup EXE] --shots FOLDER [--timeout SECONDS] [-- SETUP ARGUMENTS] | --report");
            return 2;
        }
        int result = watchRun(program, shots, timeoutMs, arguments);
        if (result != 0) return result;
    }
    report();
    return 0;
}
