#include "arrival/arrival.h"

#include "common/common.h"
#include "config/config.h"
#include "install/install.h"
#include "install/registry_layout.h"

#include <objbase.h>
#include <shlobj.h>

#include <fstream>
#include <sstream>

namespace {

bool fileStands(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring wideOf(const std::string& text) {
    int count = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, NULL, 0);
    std::wstring wide(count > 0 ? count : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], count);
    return wide;
}

// A UTF-8 text (the watcher's record) in the system code page.
std::string fromUtf8(const std::string& text) {
    int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), NULL, 0);
    std::wstring wide(count, L'\0');
    if (count > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), &wide[0], count);
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), count, NULL, 0, NULL, NULL);
    std::string narrow(bytes, '\0');
    if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), count, &narrow[0], bytes, NULL, NULL);
    return narrow;
}

// The file a shortcut points at, or empty when it cannot be read.
std::string linkTarget(const std::string& link) {
    IShellLinkA* shellLink = NULL;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&shellLink)))
        return "";
    std::string target;
    IPersistFile* file = NULL;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, (void**)&file))) {
        // The target as the link's item list names it: the setup's links
        // carry no LinkInfo, whose ANSI path Wine's GetPath would give.
        char path[MAX_PATH] = {};
        LPITEMIDLIST items = NULL;
        if (SUCCEEDED(file->Load(wideOf(link).c_str(), STGM_READ)) && SUCCEEDED(shellLink->GetIDList(&items)) &&
            items != NULL) {
            if (SHGetPathFromIDListA(items, path)) target = path;
            CoTaskMemFree(items);
        }
        file->Release();
    }
    shellLink->Release();
    return target;
}

} // namespace

// The game's key: InstPath names the installation folder and InstMode the
// type; the Game Explorer id is there wherever Game Explorer took the game.
void compareRecords(ArrivalRun& run) {
    const SetupConfig& config = g_state.config;
    char subkey[kMessageSize] = "";
    HKEY key;
    if (!formatText(subkey, kGameKeyFormat, config.CompanyName, config.GameDir) ||
        RegOpenKeyExA(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        difference(run, std::string("the records: HKCU\\") + subkey + " was not written");
        return;
    }
    char path[MAX_PATH + 1] = {};
    DWORD size = MAX_PATH;
    if (RegQueryValueExA(key, kInstallPathValue, NULL, NULL, (BYTE*)path, &size) != ERROR_SUCCESS)
        difference(run, "the records: InstPath was not written");
    else if (lstrcmpiA(path, run.installDir) != 0)
        difference(run,
                   std::string("the records: InstPath is \"") + path + "\", the installation folder " + run.installDir);
    BYTE mode[4] = {};
    size = sizeof mode;
    if (RegQueryValueExA(key, kInstallModeValue, NULL, NULL, mode, &size) != ERROR_SUCCESS || size != sizeof mode ||
        (mode[0] | mode[1] << 8 | mode[2] << 16 | (DWORD)mode[3] << 24) != (DWORD)run.type)
        difference(run, "the records: InstMode does not name the type " + std::to_string(run.type));
    if (RegQueryValueExA(key, kGameInstanceIdValue, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
        difference(run, "the records: GUIDGameExplorerInstall was not written (Game Explorer did not take the game)");
    RegCloseKey(key);
    ++run.compared;
}

// Every shortcut of the configuration stands in the Start-menu folder; a
// link points at its target in the installation, and that target arrived.
void compareShortcuts(ArrivalRun& run) {
    const SetupConfig& config = g_state.config;
    if (!readProgramsFolder()) {
        difference(run, "the shortcuts: the Start-menu folder of this machine is not known");
        return;
    }
    std::string folder = std::string(g_state.programsFolder) + "\\" + config.GameDir;
    CoInitialize(NULL);
    for (int j = 0; j < config.Shortcuts && j < kMaxShortcuts; ++j) {
        const ShortcutSpec& shortcut = config.shortcutSpecs[j];
        std::string key = "Shortcut" + std::to_string(j) + " \"" + shortcut.name + "\"";
        std::string link = folder + "\\" + shortcut.name;
        ++run.compared;
        if (isWebShortcut(shortcut)) {
            if (!fileStands(link + ".url")) difference(run, key + ": the web shortcut " + link + ".url did not arrive");
            continue;
        }
        link += ".lnk";
        if (!fileStands(link)) {
            difference(run, key + ": " + link + " did not arrive");
            continue;
        }
        std::string expected = std::string(run.installDir) + "\\" + shortcut.target;
        std::string target = linkTarget(link);
        if (lstrcmpiA(target.c_str(), expected.c_str()) != 0)
            difference(run, key + ": it points at \"" + target + "\", not at " + expected);
        else if (!fileStands(expected))
            difference(run, key + ": its target " + shortcut.target + " is not in the installation");
    }
    CoUninitialize();
}

// With the DirectX box ticked, the setup calls the DirectX setup once,
// with the directx folder beside its own program and the flags that
// InstallDirectX gives; without InstallDirectX it offers no box and calls
// nothing.
void compareDirectXCall(ArrivalRun& run) {
    if (run.directXLog.empty()) return;
    std::ifstream log(run.directXLog, std::ios::binary);
    std::stringstream text;
    if (log) text << log.rdbuf();
    std::string record = text.str();
    uint32_t flags = g_state.config.directXFlags;
    ++run.compared;
    if (flags == 0) {
        if (!record.empty()) difference(run, "InstallDirectX: none is set, yet the DirectX setup was called");
        return;
    }
    char expected[64];
    formatText(expected, "flags=%lX\r\n", (unsigned long)flags);
    std::string root = "root=" + run.directXRoot + "\r\n";
    if (record.empty())
        difference(run, "InstallDirectX: the box was ticked, yet the DirectX setup was never called");
    else if (record.find(root) == std::string::npos)
        difference(run, "InstallDirectX: the DirectX setup was given another folder than " + run.directXRoot + " (" +
                            record.substr(0, record.find("\r\nflags")) + ")");
    else if (record.find(expected) == std::string::npos)
        difference(run, "InstallDirectX: the DirectX setup was given other flags than " +
                            std::string(expected).substr(6, std::string(expected).size() - 8));
}

// The program file that a command line starts, lower-cased: the system
// splits the command at its first blank, or takes it whole in quotes, and
// adds .exe to a name without an extension.
std::string startedProgram(const char* command) {
    std::string program = command;
    if (!program.empty() && program[0] == '"') {
        size_t end = program.find('"', 1);
        program = program.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    } else {
        program = program.substr(0, program.find(' '));
    }
    size_t slash = program.find_last_of("\\/");
    if (slash != std::string::npos) program = program.substr(slash + 1);
    if (program.find('.') == std::string::npos) program += ".exe";
    return lowered(program);
}

// The follow-up program is started on a file of the installation: that
// file arrived, and the program ran (the watcher notes every program that
// ran in the prefix beside the setup; the follow-up program outlives it).
void compareFollowUpProgram(ArrivalRun& run) {
    const SetupConfig& config = g_state.config;
    if (config.execAppCommand[0] == '\0') return;
    ++run.compared;
    std::string file = std::string(run.installDir) + "\\" + config.execAppArgument;
    if (!fileStands(file))
        difference(run, std::string("ExecApp: the follow-up program ") + config.execAppCommand + " is started on " +
                            file + ", which is not in the installation");
    if (run.startedLog.empty()) return;
    std::ifstream log(run.startedLog, std::ios::binary);
    std::string line, program = startedProgram(config.execAppCommand);
    const std::string kStarted = "program started: ";
    while (std::getline(log, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, kStarted.size(), kStarted) == 0 &&
            lowered(fromUtf8(line.substr(kStarted.size()))) == program)
            return;
    }
    std::string shown = config.execAppCommand;
    if (lowered(shown) != program) shown += " (" + program + ")";
    difference(run, "ExecApp: the follow-up program " + shown + " never ran");
}
