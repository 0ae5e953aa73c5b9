// Watches a run of SETUP.EXE where nobody can answer it: takes a screenshot
// of every distinct window state the setup shows, answers its message
// boxes so that the run always ends, and then prints what the run left
// behind (installed files, Start-menu shortcuts, registry records).
//
//   sample_watch.exe --shots FOLDER [--timeout SECONDS] [-- SETUP ARGUMENTS]
//   sample_watch.exe --report      (only the report, after a run by hand)
//
// Output is UTF-8; the texts it reads are code page 932.
#include "driver/driver.h"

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

// What a window shows, as far as it matters for telling pages apart. The
// shell's copy progress window changes its texts with every file, so only
// its presence counts.
std::string windowState(HWND window) {
    std::string state = windowClass(window) + "|" + windowText(window);
    if (windowClass(window) != "#32770") return state;
    bool wizard = GetDlgItem(window, 1001) != NULL;
    bool box = GetDlgItem(window, 0xFFFF) != NULL;
    if (!wizard && !box) return state;
    for (HWND child = GetWindow(window, GW_CHILD); child != NULL; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        state += "|" + std::to_string(GetDlgCtrlID(child)) + (IsWindowEnabled(child) ? "+" : "-") +
                 windowText(child);
        int check = (int)SendMessageA(child, BM_GETCHECK, 0, 0);
        if (check == BST_CHECKED) state += "*";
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
    std::string text = "wizard [" + windowText(wizard) + "] " + controlText(wizard, 1001);
    for (int id : {1005, 1006, 1007, 1008})
        if (controlVisible(wizard, id))
            text += std::string(" / ") + (checkState(wizard, id) == BST_CHECKED ? "(*) " : "( ) ") +
                    controlText(wizard, id);
    if (controlVisible(wizard, 1002)) text += " / destination: " + controlText(wizard, 1002);
    return text;
}

int watchRun(const std::string& shotsFolder, DWORD timeoutMs, const std::string& arguments) {
    Watch watch;
    watch.shotsFolder = shotsFolder;
    makeFolders(shotsFolder);
    SetupProcess setup;
    if (!startSetup(setup, arguments)) return 2;
    say("started " + setup.exePath + " " + arguments);

    std::string lastState;
    DWORD lastChange = GetTickCount(), start = GetTickCount();
    std::map<std::string, int> promptsSeen;
    const DWORD kStalledMs = 20000;
    while (isRunning(setup)) {
        if (GetTickCount() - start > timeoutMs) {
            say("the setup did not end within " + std::to_string(timeoutMs / 1000) + " s: ending it");
            watch.shoot("timed-out");
            terminateSetup(setup);
            break;
        }
        std::string state = screenState(setup.id);
        if (state != lastState) {
            // Let the new state paint before it is taken.
            Sleep(300);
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
        Sleep(100);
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
}

}  // namespace

namespace e2e {
void reportDriverFailure(const std::string& what) { say("driver: " + what); }
}  // namespace e2e

int main(int argc, char** argv) {
    std::string shots, arguments;
    DWORD timeoutMs = 180000;
    bool reportOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--shots" && i + 1 < argc) {
            shots = argv[++i];
        } else if (option == "--timeout" && i + 1 < argc) {
            timeoutMs = (DWORD)atoi(argv[++i]) * 1000;
        } else if (option == "--report") {
            reportOnly = true;
        } else if (option == "--") {
            for (++i; i < argc; ++i) arguments += (arguments.empty() ? "" : " ") + std::string(argv[i]);
        } else {
            say("usage: sample_watch --shots FOLDER [--timeout SECONDS] [-- SETUP ARGUMENTS] | --report");
            return 2;
        }
    }
    if (!reportOnly) {
        if (shots.empty()) {
            say("usage: sample_watch --shots FOLDER [--timeout SECONDS] [-- SETUP ARGUMENTS] | --report");
            return 2;
        }
        int result = watchRun(shots, timeoutMs, arguments);
        if (result != 0) return result;
    }
    report();
    return 0;
}
